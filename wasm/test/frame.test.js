import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { ZeltraError, decompress } from "zeltra-wasm";
import { generatedText, nativeFileFrame, nativeFrame, nativeMissing, samples } from "./support.js";

const concat = (...parts) => Uint8Array.from(Buffer.concat(parts));

describe("decompress", { skip: nativeMissing }, () => {
  test("decodes the tool's files to the same bytes", () => {
    for (const [name, data] of samples()) {
      for (const args of [["-1"], ["-6", "-B", "64K"], ["-9"]]) {
        assert.deepEqual(decompress(nativeFrame(data, ...args)), data, `${name} ${args}`);
        assert.deepEqual(decompress(nativeFileFrame(data, ...args)), data, `${name} ${args}, size known`);
      }
    }
  });

  test("decodes frames back to back, empty ones included, as one content", () => {
    const a = generatedText(200000, 1);
    const b = generatedText(70000, 2);
    const empty = nativeFileFrame(new Uint8Array(0));
    assert.deepEqual(decompress(empty), new Uint8Array(0));
    const stream = concat(nativeFrame(a, "-B", "64K"), empty, nativeFileFrame(b));
    assert.deepEqual(decompress(stream), concat(a, b));
  });

  test("throws for damaged, cut, foreign and trailing input, with the reason and its code", () => {
    const data = generatedText(300000, 5);
    const zlt = nativeFileFrame(data, "-B", "64K");
    const damage = (at, mask) => {
      const copy = zlt.slice();
      copy[at < 0 ? copy.length + at : at] ^= mask;
      return copy;
    };
    const cases = [
      ["empty", new Uint8Array(0), "not a zeltra file", "NOT_A_FRAME"],
      ["foreign", new TextEncoder().encode("plain text, no frame"), "not a zeltra file", "NOT_A_FRAME"],
      ["a block, not a frame", zlt.subarray(26), "not a zeltra file", "NOT_A_FRAME"],
      ["cut in the header", zlt.subarray(0, 7), "unexpected end of input", "UNEXPECTED_END"],
      ["cut in a block", zlt.subarray(0, zlt.length >> 1), "unexpected end of input", "UNEXPECTED_END"],
      ["cut in the checksum", zlt.subarray(0, zlt.length - 1), "unexpected end of input", "UNEXPECTED_END"],
      ["trailing garbage", concat(zlt, Buffer.from("!")), "trailing data after the end of the frame", "TRAILING_DATA"],
      ["another version", damage(4, 2), "unsupported format version", "UNSUPPORTED_VERSION"],
      ["unknown flags", damage(5, 0x80), "unknown format flags", "UNKNOWN_FLAGS"],
      ["a block size below 64 KiB", damage(8, 1), "invalid block size", "INVALID_BLOCK_SIZE"],
      ["content size", damage(10, 1), "content size mismatch", "CONTENT_SIZE_MISMATCH"],
      ["first block's prefix", damage(21, 0x40), "damaged block 1", "DAMAGED_BLOCK"],
      ["first block's magic", damage(22, 1), "damaged block 1", "DAMAGED_BLOCK"],
      ["checksum", damage(-1, 1), "checksum mismatch", "CHECKSUM_MISMATCH"],
    ];
    for (const [name, input, message, code] of cases) {
      assert.throws(() => decompress(input), (error) => error instanceof ZeltraError && error.message === message
        && error.code === `ZELTRA_ERROR_${code}`, name);
    }
  });

  test("any damage to a block's bytes is caught", () => {
    const data = generatedText(100000, 9);
    const zlt = nativeFileFrame(data, "-B", "64K");
    for (let at = 18; at < zlt.length; at += 7) {
      const copy = zlt.slice();
      copy[at] ^= 1 << (at & 7);
      assert.throws(() => decompress(copy), ZeltraError, `byte ${at}`);
    }
  });
});
