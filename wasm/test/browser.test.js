// The package in a real browser: headless Chromium loads pages of
// test/browser/ from a server on 127.0.0.1. One decodes a .zlt file made by
// the zeltra tool through fetch().body.pipeThrough(new DecompressStream())
// and reports the content's length and SHA-256, compared here with the
// original's; one compresses through CompressStream, with and without a
// flush, and reports the SHA-256 of what it wrote, compared here with the
// tool's; one runs the forged input of test/forged.js with the memory
// watched; one reads a range of a large .zlt through HTTP range requests,
// and the server counts the bytes it sends.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { test } from "node:test";

import { findChromium, runPage } from "../scripts/chromium.mjs";
import { forgedFaults } from "./forged.js";
import { generatedText, nativeFrame, nativeMissing } from "./support.js";

// Without Chromium these tests fail, unless ZELTRA_SKIP_CHROMIUM is set.
const chromiumMissing = findChromium() ? false : "no chromium on PATH";
if (chromiumMissing && !process.env.ZELTRA_SKIP_CHROMIUM) {
  throw new Error(`${chromiumMissing}: install Debian's chromium, or set ZELTRA_SKIP_CHROMIUM=1 to skip the browser tests`);
}

test("Chromium decodes a fetched .zlt through DecompressStream", { skip: nativeMissing || chromiumMissing }, async () => {
  const data = generatedText(3 << 20, 17);
  const zlt = nativeFrame(data, "-9", "-B", "256K");
  const report = await runPage("/test/browser/page.html", { "/sample.zlt": zlt });
  assert.deepEqual(report, {
    bytes: data.length,
    chunks: 12,
    sha256: createHash("sha256").update(data).digest("hex"),
  });
});

test("Chromium writes the tool's bytes through CompressStream, and a flush's bytes decode at once", { skip: nativeMissing || chromiumMissing }, async () => {
  const data = generatedText(1 << 20, 18);
  const half = data.length >> 1;
  const args = ["-9", "-B", "256K"];
  const sha256 = (...parts) => parts.reduce((hash, part) => hash.update(part), createHash("sha256")).digest("hex");
  const report = await runPage("/test/browser/compress.html", { "/sample.bin": data });
  assert.deepEqual(report, {
    streamed: sha256(nativeFrame(data, ...args)),
    flushed: sha256(nativeFrame(data.subarray(0, half), ...args), nativeFrame(data.subarray(half), ...args)),
    flushedDecodes: true,
  });
});

test("Chromium refuses forged input in bounded memory", { skip: chromiumMissing }, async () => {
  const results = await runPage("/test/browser/forged.html");
  assert.ok(Array.isArray(results), JSON.stringify(results));
  assert.deepEqual(forgedFaults(results), []);
});

test("Chromium reads a range of a large .zlt fetching only its seek table and the blocks the range covers", { skip: nativeMissing || chromiumMissing }, async () => {
  const block = 1 << 20;
  const data = generatedText(24 << 20, 19);
  const zlt = nativeFrame(data, "-1", "--seekable");
  // The table's entries: the stored and content length of each run of the
  // stream, blocks and the fields between them.
  const footer = new DataView(zlt.buffer, zlt.byteOffset + zlt.length - 12, 12);
  const tableSize = 8 + 8 * footer.getUint32(0, true) + 12;
  const entries = new DataView(zlt.buffer, zlt.byteOffset + zlt.length - tableSize + 8, tableSize - 20);
  const blockStored = [];
  for (let i = 0; i < entries.byteLength; i += 8) {
    if (entries.getUint32(i + 4, true) !== 0) blockStored.push(entries.getUint32(i, true));
  }
  // Across the edge of blocks 9 and 10.
  const [start, end] = [10 * block - 1000, 10 * block + 3096];
  const log = [];
  const report = await runPage(`/test/browser/range.html?start=${start}&end=${end}`, { "/big.zlt": zlt }, undefined, log);
  const fetched = log.filter((response) => response.path === "/big.zlt").reduce((sum, response) => sum + response.bytes, 0);
  assert.deepEqual(report, {
    bytes: end - start,
    sha256: createHash("sha256").update(data.subarray(start, end)).digest("hex"),
    tableSize,
    blocksDecoded: 2,
    bytesRead: fetched,
  });
  assert.equal(fetched, tableSize + blockStored[9] + blockStored[10]);
});
