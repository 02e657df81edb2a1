// Every ZeltraError carries a code, "ZELTRA_ERROR_" and the name of the
// fault, the frame library's error code for it, beside its message: the
// stream faults in frame.test.js, the others here.
import assert from "node:assert/strict";
import { test } from "node:test";

import { DecompressStream, blockUncompressedSize, decompressBlock } from "zeltra-wasm";
import { compressBlock } from "zeltra-wasm/compress";
import { generatedText, randomBytes } from "./support.js";

const dist = new URL("../dist/", import.meta.url);

test("errors outside a stream's faults have their codes", async () => {
  const block = compressBlock(generatedText(100000, 61));
  const browser = await import(new URL("browser/index.js", dist));
  const cases = [
    ["no block", () => blockUncompressedSize(Uint8Array.of(1, 2, 3)), "not a zeltra block", "DAMAGED_BLOCK"],
    ["a cut block", () => decompressBlock(block.subarray(0, 50)), "damaged block", "DAMAGED_BLOCK"],
    ["a block above maxMemory", () => decompressBlock(block, { maxMemory: 1000 }), /^the block needs/, "MEMORY_LIMIT"],
    ["data that cannot shrink", () => compressBlock(randomBytes(1000)), "the data cannot be made smaller", "OUTPUT_TOO_SMALL"],
    ["a call before init()", () => browser.decompress(new Uint8Array(1)), /await init\(\)/, "INVALID_ARGUMENT"],
  ];
  for (const [name, call, message, code] of cases) {
    // The browser build has a ZeltraError class of its own.
    assert.throws(call, (error) => error.name === "ZeltraError" && (message instanceof RegExp
      ? message.test(error.message) : error.message === message) && error.code === `ZELTRA_ERROR_${code}`, name);
  }
  const stream = new Blob([Uint8Array.of(0x89, 0x5A, 0x4C, 0x54, 2, 0, 0, 0, 1, 0)]).stream().pipeThrough(new DecompressStream());
  await assert.rejects(new Response(stream).arrayBuffer(),
    { name: "ZeltraError", message: "unsupported format version", code: "ZELTRA_ERROR_UNSUPPORTED_VERSION" });
});
