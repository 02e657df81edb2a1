import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { describe, test } from "node:test";

import { DecompressStream, ZeltraError } from "zeltra-wasm";
import { generatedText, nativeFrame, nativeMissing, randomPieces, readAll, spawnTool, streamOf } from "./support.js";

describe("DecompressStream", { skip: nativeMissing }, () => {
  const data = generatedText(700000, 11);
  const zlt = nativeFrame(data, "-B", "64K");

  test("gives the content whatever the input's cuts", async () => {
    for (const [maxPiece, seed] of [[1, 1], [17, 2], [5000, 3], [70000, 4], [300000, 5], [zlt.length, 6]]) {
      const pieces = randomPieces(zlt, maxPiece, seed);
      assert.deepEqual(await readAll(streamOf(pieces).pipeThrough(new DecompressStream())), data, `pieces up to ${maxPiece}`);
    }
  });

  // The streams share the module's memory and keep their own state.
  test("streams decoded in turn, piece by piece, keep apart", async () => {
    const other = generatedText(200000, 12);
    const inputs = [randomPieces(zlt, 20000, 8), randomPieces(nativeFrame(other, "-B", "64K"), 7000, 9)];
    const streams = inputs.map(() => new DecompressStream());
    const writers = streams.map((stream) => stream.writable.getWriter());
    const outputs = streams.map((stream) => readAll(stream.readable));
    for (let i = 0; i < Math.max(...inputs.map((pieces) => pieces.length)); i++) {
      for (const [k, pieces] of inputs.entries()) if (i < pieces.length) await writers[k].write(pieces[i]);
    }
    await Promise.all(writers.map((writer) => writer.close()));
    assert.deepEqual(await outputs[0], data);
    assert.deepEqual(await outputs[1], other);
  });

  test("errors the stream for damaged or cut input", async () => {
    const damaged = zlt.slice();
    damaged[zlt.length >> 1] ^= 0x10;
    for (const [input, message] of [[damaged, /^(damaged block \d+|checksum mismatch)$/],
      [zlt.subarray(0, zlt.length - 3), /^unexpected end of input$/]]) {
      const pieces = randomPieces(input, 9000, 7);
      await assert.rejects(readAll(streamOf(pieces).pipeThrough(new DecompressStream())),
        (error) => error instanceof ZeltraError && message.test(error.message));
    }
    await assert.rejects(readAll(streamOf(["text"]).pipeThrough(new DecompressStream())), TypeError);
  });

  // A gibibyte from the zeltra tool's pipe: the content (1 MiB blocks, each
  // different) is made as it is written and hashed, and so is the output.
  test("decodes a 1 GiB stream in bounded memory", async () => {
    const blocks = 1024;
    const period = generatedText(1 << 20, 13);
    const tool = spawnTool("-1", "-T", "0");
    const written = createHash("sha256");
    const feed = (async () => {
      for (let i = 0; i < blocks; i++) {
        const block = period.slice();
        new DataView(block.buffer).setUint32(i % 1000 * 1000, i);
        written.update(block);
        if (!tool.stdin.write(block)) await new Promise((resolve) => tool.stdin.once("drain", resolve));
      }
      tool.stdin.end();
    })();
    const source = new ReadableStream({
      start(controller) {
        tool.stdout.on("data", (chunk) => controller.enqueue(new Uint8Array(chunk)));
        tool.stdout.on("end", () => controller.close());
      },
    });
    const read = createHash("sha256");
    let bytes = 0;
    const before = process.memoryUsage().rss;
    let peak = before;
    for await (const chunk of source.pipeThrough(new DecompressStream())) {
      read.update(chunk);
      bytes += chunk.length;
      peak = Math.max(peak, process.memoryUsage().rss);
    }
    await feed;
    assert.equal(bytes, blocks << 20);
    assert.equal(read.digest("hex"), written.digest("hex"));
    assert.ok(peak - before < 256 << 20, `memory grew by ${(peak - before) >> 20} MiB`);
  });
});
