// Skippable frames before, between and after frames: passed over by
// decompress, DecompressStream, frameInfo and contentSize; a cut one
// refused.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { DecompressStream, ZeltraError, contentSize, decompress, frameInfo } from "zeltra-wasm";
import { smallFrame } from "./forged.js";
import { randomBytes, randomPieces, readAll, streamOf } from "./support.js";

const concat = (...parts) => Uint8Array.from(Buffer.concat(parts));

const skippable = (variant, data) => {
  const bytes = new Uint8Array(8 + data.length);
  bytes.set([0x80 | variant, 0x5A, 0x4C, 0x53]);
  new DataView(bytes.buffer).setUint32(4, data.length, true);
  bytes.set(data, 8);
  return bytes;
};

const abc = Uint8Array.from([0x61, 0x62, 0x63]);
// Variant 9 begins like a frame, 89 5A 4C.
const meta = skippable(9, randomBytes(20000, 3));
const empty = skippable(0, new Uint8Array(0));

describe("skippable frames", () => {
  const cases = [
    ["first", concat(meta, smallFrame), abc],
    ["between and last", concat(smallFrame, empty, meta, smallFrame, empty), concat(abc, abc)],
    ["alone", concat(meta, empty), new Uint8Array(0)],
  ];

  test("every reader passes over them", async () => {
    for (const [name, stream, content] of cases) {
      assert.deepEqual(decompress(stream), content, name);
      for (const maxPiece of [5, 5000]) {
        const pieces = randomPieces(stream, maxPiece, 2);
        assert.deepEqual(await readAll(streamOf(pieces).pipeThrough(new DecompressStream())), content,
          `${name}, pieces up to ${maxPiece}`);
      }
      assert.equal(contentSize(stream), content.length, name);
    }
    assert.deepEqual(frameInfo(concat(meta, empty, smallFrame)),
      { version: 1, blockSize: 1 << 20, contentSize: 3, headerSize: 18 });
  });

  test("a cut one is an unexpected end", async () => {
    const cutShort = (error) => error instanceof ZeltraError && error.message === "unexpected end of input";
    const stream = concat(smallFrame, meta);
    for (const cut of [stream.subarray(0, smallFrame.length + 6), stream.subarray(0, stream.length - 1)]) {
      assert.throws(() => decompress(cut), cutShort);
      assert.throws(() => contentSize(cut), cutShort);
      await assert.rejects(readAll(streamOf([cut]).pipeThrough(new DecompressStream())), cutShort);
    }
    assert.throws(() => frameInfo(meta.subarray(0, meta.length - 1)), cutShort);
    assert.throws(() => frameInfo(meta), cutShort, "no frame after it");
  });
});
