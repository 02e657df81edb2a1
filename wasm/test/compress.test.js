import assert from "node:assert/strict";
import { test } from "node:test";

import { compressBlock } from "zeltra-wasm/compress";
import { ZeltraError, decompressBlock } from "zeltra-wasm";
import { nativeBlock, nativeMissing, randomBytes, samples } from "./support.js";

test("compressBlock makes the native library's bytes at levels 1, 6 and 9", { skip: nativeMissing }, () => {
  for (const [name, data] of samples()) {
    for (const level of [1, 6, 9]) {
      const native = nativeBlock(data, level);
      if (native.length === 0) {
        assert.throws(() => compressBlock(data, { level }), ZeltraError, name);
      } else {
        assert.deepEqual(compressBlock(data, { level }), native, `${name} at level ${level}`);
      }
    }
  }
});

test("compressBlock round trips at every level", () => {
  const [, data] = samples()[0];
  for (let level = 1; level <= 12; level++) {
    assert.deepEqual(decompressBlock(compressBlock(data, { level })), data, `level ${level}`);
  }
});

test("compressBlock refuses a bad level and data it cannot shrink", () => {
  for (const level of [0, 13, 2.5, "6"]) {
    assert.throws(() => compressBlock(new Uint8Array(100), { level }), RangeError);
  }
  assert.throws(() => compressBlock(randomBytes(1000)), { name: "ZeltraError" });
  assert.throws(() => compressBlock(new Uint8Array(0)), { name: "ZeltraError" });
});
