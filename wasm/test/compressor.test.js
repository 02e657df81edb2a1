// Compressing in pieces: Compressor and CompressStream write the zeltra
// tool's bytes from a pipe whatever the cuts; a flush ends the frame, so
// that what came out so far decodes, here and in the tool; a compressor
// starts again after end() or reset().
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { CompressStream, Compressor, compress } from "zeltra-wasm/compress";
import { decompress } from "zeltra-wasm";
import {
  generatedText, nativeDecompress, nativeFileFrame, nativeFrame, nativeMissing, randomBytes, randomPieces, readAll, samples,
  streamOf,
} from "./support.js";

const concat = (...parts) => Uint8Array.from(Buffer.concat(parts));
const KiB = 1 << 10;
const MiB = 1 << 20;

// Beside the samples: several blocks and a short last one, whole blocks
// only, data that stays raw, one byte, nothing.
const inputs = () => [...samples(), ["2.5 MB", generatedText(5 << 19, 21)], ["two whole blocks", generatedText(2 * MiB, 22)],
  ["random", randomBytes(70000)], ["one byte", Uint8Array.of(42)], ["empty", new Uint8Array(0)]];

function compressInPieces(pieces, options) {
  const compressor = new Compressor(options);
  return concat(...pieces.map((piece) => compressor.push(piece)), compressor.end());
}

describe("the zeltra tool's bytes", { skip: nativeMissing }, () => {
  test("Compressor and CompressStream, in any pieces, write what the tool writes from a pipe", async () => {
    const settings = [[{ level: 1 }, ["-1"]], [{}, ["-6"]], [{ level: 9, blockSize: 64 * KiB }, ["-9", "-B", "64K"]]];
    // Level 12, the slowest, on a short input only.
    const cases = [...inputs().flatMap((input) => settings.map((setting) => [input, setting])),
      [["text", generatedText(300 * KiB, 23)], [{ level: 12, blockSize: 256 * KiB }, ["-12", "-B", "256K"]]]];
    for (const [i, [[name, data], [options, args]]] of cases.entries()) {
      const native = nativeFrame(data, ...args);
      const label = `${name}, ${args}`;
      assert.deepEqual(compressInPieces([data], options), native, `${label}, whole`);
      const pieces = randomPieces(data, 300 * KiB, i + 1);
      assert.deepEqual(compressInPieces(pieces, options), native, `${label}, in ${pieces.length} pieces`);
      assert.deepEqual(await readAll(streamOf(pieces).pipeThrough(new CompressStream(options))), native, `${label}, streamed`);
    }
  });

  test("compress takes a block size, as the tool does for a file", () => {
    const data = generatedText(300000, 24);
    assert.deepEqual(compress(data, { level: 9, blockSize: 64 * KiB }), nativeFileFrame(data, "-9", "-B", "64K"));
  });

  test("each flush ends the frame: the bytes so far decode, here and in the tool, to all content so far", () => {
    const parts = [generatedText(1500 * KiB, 25), generatedText(10, 26), randomBytes(3000, 27), generatedText(MiB, 28)];
    const compressor = new Compressor({ level: 9 });
    const written = [];
    for (const [i, part] of parts.entries()) {
      written.push(compressor.push(part), compressor.flush());
      const soFar = concat(...written);
      const content = concat(...parts.slice(0, i + 1));
      assert.deepEqual(decompress(soFar), content, `after flush ${i + 1}`);
      assert.deepEqual(nativeDecompress(soFar), content, `after flush ${i + 1}, the tool`);
      // Nothing new since the frame's end: neither a flush nor end() adds a byte.
      assert.equal(compressor.flush().length, 0);
    }
    assert.equal(compressor.end().length, 0);
    // Each flush made one frame, the one the tool writes of that part.
    assert.deepEqual(concat(...written), concat(...parts.map((part) => nativeFrame(part, "-9"))));
  });

  test("CompressStream's flush() ends the frame after the chunks written before it, awaited or not", async () => {
    const [a, b, c] = [generatedText(200000, 29), generatedText(70000, 30), generatedText(5000, 31)];
    const stream = new CompressStream();
    const output = readAll(stream.readable);
    const writer = stream.writable.getWriter();
    writer.write(a.subarray(0, 1000));
    writer.write(a.subarray(1000));
    const flushed = stream.flush();
    writer.write(b);
    await flushed;
    await stream.flush(); // after b
    await stream.flush(); // nothing new: no bytes
    await writer.write(c);
    await Promise.all([stream.flush(), writer.close()]);
    assert.deepEqual(await output, concat(nativeFrame(a), nativeFrame(b), nativeFrame(c)));
    await assert.rejects(stream.flush(), TypeError);
  });
});

test("once CompressStream's flush() resolves, the bytes read up to then decode to everything written", async () => {
  const stream = new CompressStream({ level: 1 });
  const chunks = [];
  const reading = (async () => {
    for await (const chunk of stream.readable) chunks.push(chunk);
  })();
  const writer = stream.writable.getWriter();
  const data = generatedText(100000, 32);
  writer.write(data);
  await stream.flush();
  await new Promise((resolve) => setTimeout(resolve, 0)); // the reader takes what is there
  assert.deepEqual(decompress(concat(...chunks)), data);
  const flushed = chunks.length;
  await writer.close();
  await reading;
  assert.equal(chunks.length, flushed, "closing after a flush adds nothing");
});

test("a Compressor starts again after end() and after reset(), making the same bytes", () => {
  const data = generatedText(1200 * KiB, 33);
  const compressor = new Compressor({ level: 6, blockSize: 64 * KiB });
  const first = concat(compressor.push(data), compressor.end());
  assert.deepEqual(concat(compressor.push(data), compressor.end()), first, "after end()");
  compressor.push(generatedText(100000, 34));
  compressor.reset();
  assert.deepEqual(concat(compressor.push(data), compressor.end()), first, "after reset() in a frame");
  // A stream of nothing is one empty frame; each end() makes one.
  const empty = compressor.end();
  assert.deepEqual(decompress(empty), new Uint8Array(0));
  assert.deepEqual(compressor.end(), empty);
});

test("bad options and chunks that are not bytes are refused", async () => {
  for (const options of [{ level: 0 }, { level: 13 }, { blockSize: 65535 }, { blockSize: 256 * MiB + 1 },
    { blockSize: 1.5 * MiB + 0.5 }, { blockSize: "1M" }]) {
    assert.throws(() => new Compressor(options), RangeError, JSON.stringify(options));
    assert.throws(() => new CompressStream(options), RangeError, JSON.stringify(options));
    assert.throws(() => compress(new Uint8Array(1), options), RangeError, JSON.stringify(options));
  }
  const compressor = new Compressor();
  assert.throws(() => compressor.push("text"), TypeError);
  const frame = concat(compressor.push(Uint8Array.of(1, 2, 3)), compressor.end());
  assert.deepEqual(decompress(frame), Uint8Array.of(1, 2, 3), "a refused chunk changes nothing");
  const stream = new CompressStream();
  const writer = stream.writable.getWriter();
  writer.write(Uint8Array.of(1)).catch(() => {});
  writer.write("text").catch(() => {});
  const flushed = stream.flush();
  await assert.rejects(readAll(stream.readable), TypeError);
  await assert.rejects(flushed, TypeError);
  // A reader that goes away rejects the flushes that wait.
  const cancelled = new CompressStream();
  const cancelledWriter = cancelled.writable.getWriter();
  for (let i = 0; i < 2; i++) cancelledWriter.write(Uint8Array.of(i)).catch(() => {});
  const waiting = cancelled.flush();
  await cancelled.readable.cancel(new Error("gone"));
  await assert.rejects(waiting, { message: "gone" });
});
