import assert from "node:assert/strict";
import { test } from "node:test";

import { compress, compressBlock } from "zeltra-wasm/compress";
import { ZeltraError, decompress, decompressBlock } from "zeltra-wasm";
import { generatedText, nativeBlock, nativeFileFrame, nativeMissing, randomBytes, samples } from "./support.js";

test("compress and compressBlock make the native bytes at levels 1, 6 and 9", { skip: nativeMissing }, () => {
  // Beside the samples: more than one block, data that stays raw, nothing.
  const inputs = [...samples(), ["2.5 MB", generatedText(5 << 19, 21)], ["random", randomBytes(70000)],
    ["empty", new Uint8Array(0)]];
  for (const [name, data] of inputs) {
    for (const level of [1, 6, 9]) {
      assert.deepEqual(compress(data, { level }), nativeFileFrame(data, `-${level}`), `${name} at level ${level}`);
      if (data.length === 0) continue;
      const native = nativeBlock(data, level);
      if (native.length === 0) {
        assert.throws(() => compressBlock(data, { level }), ZeltraError, name);
      } else {
        assert.deepEqual(compressBlock(data, { level }), native, `${name} block at level ${level}`);
      }
    }
  }
});

test("compress and compressBlock round trip at every level", () => {
  const data = generatedText(200000, 23);
  for (let level = 1; level <= 12; level++) {
    assert.deepEqual(decompress(compress(data, { level })), data, `level ${level}`);
    assert.deepEqual(decompressBlock(compressBlock(data, { level })), data, `block at level ${level}`);
  }
  assert.deepEqual(decompress(compress(generatedText(3000, 1))), generatedText(3000, 1), "the default level");
});

test("a bad level, data that is not bytes, and blocks of data that cannot shrink are refused", () => {
  for (const level of [0, 13, 2.5, "6"]) {
    assert.throws(() => compress(new Uint8Array(100), { level }), RangeError);
    assert.throws(() => compressBlock(new Uint8Array(100), { level }), RangeError);
  }
  assert.throws(() => compress("text"), TypeError);
  assert.throws(() => compressBlock(randomBytes(1000)), { name: "ZeltraError" });
  assert.throws(() => compressBlock(new Uint8Array(0)), { name: "ZeltraError" });
});
