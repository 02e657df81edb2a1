// Ranges of a .zlt stream's content read from a Blob and over HTTP range
// requests: from the seek table the tool writes (the footer and the table,
// then the blocks a range covers and nothing else; a frame's header only
// where a read needs it), from a walk over the blocks' prefixes when there
// is none or it is damaged; with a dictionary, and of compact frames; each
// read against the content.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";

import { ZeltraError, openIndex, readRange } from "zeltra-wasm";
import { serve } from "../scripts/chromium.mjs";
import { generatedText, nativeFileFrame, nativeFrame, nativeMissing, randomBytes } from "./support.js";

const BLOCK = 1 << 16;
const concat = (...parts) => Uint8Array.from(Buffer.concat(parts));
// Text, then noise that is stored raw: six blocks, the last short.
const data = concat(generatedText(3 * BLOCK + 1000, 5), randomBytes(2 * BLOCK + 5000, 6));
const N = data.length;
const ranges = [[0, 1], [N - 1, N], [0, N], [BLOCK - 3, BLOCK + 3], [100, 3 * BLOCK], [7, 7], [N - 10, N + 90],
  [N + 5, N + 9]];
const skippable = Uint8Array.from([0x85, 0x5A, 0x4C, 0x53, 3, 0, 0, 0, 1, 2, 3]);

// What the tool writes, made once the tests run (they are skipped without it).
const streams = nativeMissing ? {} : (() => {
  const table = nativeFrame(data, "-3", "-B", "64K", "--seekable");
  const plain = nativeFrame(data, "-3", "-B", "64K");
  const half = nativeFrame(data.subarray(0, BLOCK + 7), "-3", "-B", "64K");
  const rest = nativeFrame(data.subarray(BLOCK + 7), "-3", "-B", "64K");
  const badChecksum = table.slice();
  badChecksum[badChecksum.length - 8] ^= 1;
  const hugeCount = table.slice();
  new DataView(hugeCount.buffer).setUint32(hugeCount.length - 12, 0x7FFFFFFF, true);
  return {
    table, plain, badChecksum, hugeCount,
    "frames and a skippable frame": concat(half, skippable, rest),
    // The table of one stream after another stream: its entries do not add up.
    "another stream's table": concat(half, rest, table.subarray(plain.length)),
  };
})();

// The stored length of the seek table at the end of a stream the tool wrote.
const tableLength = (stream) => stream.length - nativeFrame(data, "-3", "-B", "64K").length;

describe("range reads", { skip: nativeMissing }, () => {
  test("every range of every stream from a Blob, with or without a sound table", async () => {
    for (const [name, stream] of Object.entries(streams)) {
      const index = await openIndex(new Blob([stream]));
      assert.equal(index.contentSize, N, name);
      assert.equal(index.tableSize, name === "table" ? tableLength(stream) : 0, name);
      for (const [start, end] of ranges) {
        assert.deepEqual(await index.read(start, end), data.subarray(start, end), `${name}: ${start} to ${end}`);
      }
    }
  });

  test("over HTTP, a range costs the footer, the table and the blocks it covers", async () => {
    const log = [];
    const server = await serve({ "/table.zlt": streams.table, "/plain.zlt": streams.plain }, log);
    const url = `http://127.0.0.1:${server.address().port}`;
    try {
      const index = await openIndex(`${url}/table.zlt`);
      assert.equal(index.bytesRead, tableLength(streams.table));
      assert.deepEqual(log.map((response) => response.bytes), [12, tableLength(streams.table) - 12]);
      // The third block, compressed: its prefix and payload.
      const third = nativeFrame(data.subarray(2 * BLOCK, 3 * BLOCK), "-3", "-B", "64K").length - 10 - 4 - 12;
      assert.deepEqual(await index.read(2 * BLOCK + 50, 2 * BLOCK + 4146), data.subarray(2 * BLOCK + 50, 2 * BLOCK + 4146));
      assert.equal(index.blocksDecoded, 1);
      assert.equal(log.length, 3);
      assert.equal(log[2].bytes, third + 4);
      assert.equal(index.bytesRead, log.reduce((sum, response) => sum + response.bytes, 0));
      // Without a table: the walk reads the fields between payloads, not
      // the payloads.
      log.length = 0;
      const walked = await openIndex(new URL(`${url}/plain.zlt`));
      assert.equal(walked.tableSize, 0);
      assert.ok(walked.bytesRead < streams.plain.length / 4, `${walked.bytesRead} bytes`);
      assert.deepEqual(await walked.read(BLOCK - 3, 4 * BLOCK), data.subarray(BLOCK - 3, 4 * BLOCK));
      assert.deepEqual(await readRange(`${url}/table.zlt`, N - 1, N + 1), data.subarray(N - 1));
    } finally {
      server.close();
    }
  });

  test("frames made with a dictionary, and compact frames among others", async () => {
    const folder = mkdtempSync(join(tmpdir(), "zeltra-range-"));
    try {
      const dictionary = generatedText(20000, 8);
      writeFileSync(join(folder, "dict"), dictionary);
      const small = dictionary.subarray(3000, 6000);
      const noise = randomBytes(2000, 9);
      const D = ["-D", join(folder, "dict")];
      // A compact frame with the dictionary, a raw compact frame, and the
      // tool's stream with its table (read by the walk after them), or alone.
      const withTable = nativeFrame(data, "-3", "-B", "64K", "--seekable", ...D);
      const stream = concat(nativeFileFrame(small, "--compact", ...D), nativeFileFrame(noise, "--compact"), withTable);
      const content = concat(small, noise, data);
      for (const [source, expected, fromTable] of [[stream, content, false], [withTable, data, true]]) {
        const index = await openIndex(new Blob([source]), { dictionary });
        assert.equal(index.tableSize > 0, fromTable);
        const n = expected.length;
        for (const [start, end] of [[0, n], [2990, 3010], [4990, 5010], [5000 + BLOCK - 3, 5000 + BLOCK + 3], [n - 9, n]]) {
          assert.deepEqual(await index.read(start, end), expected.subarray(start, end), `${start} to ${end}`);
        }
        for (const [options, code] of [[undefined, "ZELTRA_ERROR_DICTIONARY_NEEDED"],
          [{ dictionary: dictionary.subarray(1) }, "ZELTRA_ERROR_DICTIONARY_MISMATCH"]]) {
          await assert.rejects(readRange(new Blob([source]), 0, 10, options), { code });
        }
      }
      // A compact frame's content comes out only once its checksum matched.
      const damaged = nativeFileFrame(small, "--compact");
      damaged[damaged.length - 1] ^= 1;
      await assert.rejects(readRange(new Blob([damaged]), 0, 10), { code: "ZELTRA_ERROR_CHECKSUM_MISMATCH" });
    } finally {
      rmSync(folder, { recursive: true });
    }
  });

  test("what range reads refuse", async () => {
    const damaged = streams.table.slice();
    damaged[10 + 4 + 200] ^= 0x55; // inside the first, compressed block
    const index = await openIndex(new Blob([damaged]));
    await assert.rejects(index.read(0, 10), { name: "ZeltraError", code: "ZELTRA_ERROR_DAMAGED_BLOCK" });
    assert.deepEqual(await index.read(BLOCK, BLOCK + 10), data.subarray(BLOCK, BLOCK + 10));
    await assert.rejects(openIndex(new Blob([streams.plain.subarray(0, -5)])), { code: "ZELTRA_ERROR_UNEXPECTED_END" });
    await assert.rejects(openIndex(new Blob([])), ZeltraError);
    await assert.rejects(index.read(10, 9), RangeError);
    await assert.rejects(openIndex(streams.table), TypeError);
    // A server that answers every request whole.
    const whole = createServer((request, response) => response.end(Buffer.from(streams.table)));
    await new Promise((resolve) => whole.listen(0, "127.0.0.1", resolve));
    try {
      await assert.rejects(openIndex(`http://127.0.0.1:${whole.address().port}/table.zlt`),
        { code: "ZELTRA_ERROR_SYSTEM_ERROR", message: /does not answer range requests/ });
    } finally {
      whole.close();
    }
  });
});
