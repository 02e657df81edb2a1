import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { ZeltraError, blockUncompressedSize, decompressBlock } from "zeltra-wasm";
import { nativeBlock, nativeMissing, randomBytes, samples } from "./support.js";

const isZeltraError = (error) => error instanceof ZeltraError;

describe("decompressBlock", { skip: nativeMissing }, () => {
  const blocks = samples().flatMap(([name, data]) =>
    [1, 6, 9].map((level) => ({ name: `${name} at level ${level}`, data, block: nativeBlock(data, level) })));

  test("decodes the native library's blocks to the same bytes", () => {
    for (const { name, data, block } of blocks) {
      if (block.length === 0) continue; // the codec cannot make it smaller
      assert.equal(blockUncompressedSize(block), data.length, name);
      assert.deepEqual(decompressBlock(block), data, name);
    }
  });

  // A damaged block may still decode (the block checksum is a light one),
  // but only ever to its header's size, or it throws.
  test("throws for a cut block, and decodes a damaged one to its size or throws", () => {
    const { block } = blocks.find(({ block }) => block.length > 1000);
    for (let length = 0; length < block.length; length += 1 + (length >> 3)) {
      assert.throws(() => decompressBlock(block.subarray(0, length)), isZeltraError, `cut at ${length}`);
    }
    for (let i = 0; i < 2000; i++) {
      const damaged = block.slice();
      const [at, bit] = randomBytes(8, i + 1);
      damaged[(at * 0x1001 + i * 7) % damaged.length] ^= 1 << (bit & 7);
      try {
        assert.equal(decompressBlock(damaged).length, blockUncompressedSize(damaged));
      } catch (error) {
        assert.ok(isZeltraError(error), String(error));
      }
    }
  });
});

test("a buffer that is no block is refused", () => {
  const cases = [new Uint8Array(0), new Uint8Array(9), new TextEncoder().encode("not a block at all")];
  for (const input of cases) {
    assert.throws(() => blockUncompressedSize(input), { name: "ZeltraError", message: "not a zeltra block" });
    assert.throws(() => decompressBlock(input), isZeltraError);
  }
  assert.throws(() => decompressBlock("KW"), TypeError);
});
