// maxMemory on files and blocks that truly need the memory: refused below
// what a block needs, with a message that names the option, decoded at or
// above it, whatever earlier calls took.
import assert from "node:assert/strict";
import { test } from "node:test";

import { DecompressStream, decompress, decompressBlock } from "zeltra-wasm";
import { compressBlock } from "zeltra-wasm/compress";
import { generatedText, nativeFileFrame, nativeMissing, randomBytes } from "./support.js";

const MiB = 1 << 20;
const refused = (limit) => new RegExp(`^(block 1|the block) needs [\\d.]+ MiB of memory, more than maxMemory allows \\(${limit} MiB\\)$`);

async function streamed(bytes, options) {
  const chunks = [];
  for await (const chunk of new Blob([bytes]).stream().pipeThrough(new DecompressStream(options))) chunks.push(chunk);
  return Uint8Array.from(Buffer.concat(chunks));
}

test("a file of 16 MiB blocks: refused below what a block needs, decoded above", { skip: nativeMissing }, async () => {
  // Text that compresses, and random bytes that stay raw.
  for (const data of [generatedText(20 * MiB, 51), randomBytes(20 * MiB, 52)]) {
    const zlt = nativeFileFrame(data, "-1", "-B", "16M");
    assert.deepEqual(decompress(zlt), data, "the default");
    assert.deepEqual(await streamed(zlt, { maxMemory: 40 * MiB }), data);
    // The memory is there now; a lower limit refuses all the same.
    assert.throws(() => decompress(zlt, { maxMemory: 8 * MiB }), { name: "ZeltraError", message: refused(8) });
    await assert.rejects(streamed(zlt, { maxMemory: 8 * MiB }), { name: "ZeltraError", message: refused(8) });
  }
});

test("decompressBlock: refused below what the block needs, decoded above", () => {
  const data = generatedText(8 * MiB, 53);
  const block = compressBlock(data, { level: 1 });
  assert.throws(() => decompressBlock(block, { maxMemory: 4 * MiB }), { name: "ZeltraError", message: refused(4) });
  assert.deepEqual(decompressBlock(block, { maxMemory: 16 * MiB }), data);
  assert.throws(() => decompressBlock(block, { maxMemory: 4 * MiB }), { name: "ZeltraError", message: refused(4) });
});

test("maxMemory must be a number of bytes", () => {
  const frame = Uint8Array.of(0x89, 0x5A, 0x4C, 0x54);
  for (const maxMemory of [-1, Number.NaN, "256M", {}]) {
    assert.throws(() => decompress(frame, { maxMemory }), RangeError);
    assert.throws(() => decompressBlock(frame, { maxMemory }), RangeError);
    assert.throws(() => new DecompressStream({ maxMemory }), RangeError);
  }
});
