// frameInfo and contentSize: a frame's header, and a whole stream's content
// size from its blocks' prefixes and headers, on the tool's files and on
// streams of many frames; damaged structure refused with its reason.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { ZeltraError, contentSize, decompress, frameInfo } from "zeltra-wasm";
import { Compressor } from "zeltra-wasm/compress";
import { generatedText, nativeFileFrame, nativeFrame, nativeMissing, randomBytes } from "./support.js";

const concat = (...parts) => Uint8Array.from(Buffer.concat(parts));
const KiB = 1 << 10;

const refusedWith = (message, code) => (error) => error instanceof ZeltraError && error.message === message
  && error.code === `ZELTRA_ERROR_${code}`;

describe("frame queries on the tool's files", { skip: nativeMissing }, () => {
  const data = generatedText(300000, 71);

  test("frameInfo reads a frame's header, with or without its content size", () => {
    assert.deepEqual(frameInfo(nativeFrame(data, "-B", "64K")),
      { version: 1, blockSize: 64 * KiB, contentSize: undefined, headerSize: 10 });
    assert.deepEqual(frameInfo(nativeFileFrame(data, "-B", "256K")),
      { version: 1, blockSize: 256 * KiB, contentSize: data.length, headerSize: 18 });
    assert.deepEqual(frameInfo(nativeFileFrame(new Uint8Array(0)).subarray(0, 18)),
      { version: 1, blockSize: 1 << 20, contentSize: 0, headerSize: 18 }, "the header alone");
  });

  test("contentSize adds up every frame of a stream, with its size stored or not", () => {
    const b = randomBytes(100000, 72);
    const flushed = new Compressor({ blockSize: 64 * KiB });
    const frames = [nativeFrame(data, "-B", "64K"), nativeFileFrame(new Uint8Array(0)), nativeFileFrame(b, "-9"),
      nativeFrame(new Uint8Array(0)), concat(flushed.push(data), flushed.flush()), concat(flushed.push(b), flushed.end())];
    for (let count = 1; count <= frames.length; count++) {
      const stream = concat(...frames.slice(0, count));
      assert.equal(contentSize(stream), decompress(stream).length, `the first ${count} frames`);
    }
    assert.equal(contentSize(concat(...frames)), 2 * data.length + 2 * b.length);
  });

  test("contentSize refuses damaged structure, and passes over what only decoding finds", () => {
    const zlt = nativeFileFrame(data, "-B", "64K");
    const firstPrefix = 18;
    const secondPrefix = firstPrefix + 4 + (new DataView(zlt.buffer).getUint32(firstPrefix, true) & 0x7FFFFFFF);
    // zlt with the bytes at offsets changed: [offset, value], ...
    const changed = (...changes) => {
      const copy = zlt.slice();
      for (const [at, value] of changes) copy[at < 0 ? copy.length + at : at] = value;
      return copy;
    };
    const cases = [
      ["empty", new Uint8Array(0), "not a zeltra file", "NOT_A_FRAME"],
      ["cut in a prefix", zlt.subarray(0, secondPrefix + 2), "unexpected end of input", "UNEXPECTED_END"],
      ["cut in a block's header", zlt.subarray(0, secondPrefix + 9), "unexpected end of input", "UNEXPECTED_END"],
      ["cut in a payload", zlt.subarray(0, secondPrefix + 100), "unexpected end of input", "UNEXPECTED_END"],
      ["cut before the checksum's end", zlt.subarray(0, zlt.length - 1), "unexpected end of input", "UNEXPECTED_END"],
      ["trailing data", concat(zlt, zlt.subarray(0, 3)), "trailing data after the end of the frame", "TRAILING_DATA"],
      ["a stored length above the block size", changed([secondPrefix + 2, 0x7F]), "damaged block 2", "DAMAGED_BLOCK"],
      ["a block header that is none", changed([secondPrefix + 4, 0]), "damaged block 2", "DAMAGED_BLOCK"],
      ["a short block before a full one", changed([firstPrefix + 6, 0xFF], [firstPrefix + 8, 0]), "damaged block 2", "DAMAGED_BLOCK"],
      ["a content size that the blocks do not make", changed([10, 1]), "content size mismatch", "CONTENT_SIZE_MISMATCH"],
      ["another version", changed([4, 2]), "unsupported format version", "UNSUPPORTED_VERSION"],
    ];
    for (const [name, input, message, code] of cases) {
      assert.throws(() => contentSize(input), refusedWith(message, code), name);
    }
    assert.throws(() => frameInfo(zlt.subarray(0, 12)), refusedWith("unexpected end of input", "UNEXPECTED_END"));
    assert.throws(() => frameInfo(changed([0, 0])), refusedWith("not a zeltra file", "NOT_A_FRAME"));
    // A payload's bits and the checksum are checked by decoding only.
    assert.equal(contentSize(changed([secondPrefix + 200, 0])), data.length);
    assert.equal(contentSize(changed([-1, 0])), data.length);
  });
});

test("frameInfo reads a content size above 2^32, and the queries take only bytes", () => {
  const header = Uint8Array.of(0x89, 0x5A, 0x4C, 0x54, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 4, 0, 0);
  assert.deepEqual(frameInfo(header), { version: 1, blockSize: 64 * KiB, contentSize: 2 ** 42, headerSize: 18 });
  assert.throws(() => frameInfo("zlt"), TypeError);
  assert.throws(() => contentSize([0x89]), TypeError);
});
