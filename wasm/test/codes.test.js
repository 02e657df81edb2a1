// Every ZeltraError carries a code, "ZELTRA_ERROR_" and the name of the
// fault, the frame library's error code for it, beside its message: the
// stream faults in frame.test.js, the others here.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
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

// The package names the frame library's faults by their place in its enum
// (FAULTS in src/index.js): a fault added, moved or reworded shows here.
test("the frame library's faults are where the package looks for them", () => {
  const faults = [
    ["NOT_A_FRAME", "not a zeltra file"], ["TRAILING_DATA", "trailing data after the end of the frame"],
    ["UNSUPPORTED_VERSION", "unsupported format version"], ["UNKNOWN_FLAGS", "unknown format flags"],
    ["INVALID_BLOCK_SIZE", "invalid block size"], ["BLOCK_SIZE_ABOVE_LIMIT", "block size above the decoder's limit"],
    ["DAMAGED_BLOCK", "damaged block"], ["CONTENT_SIZE_MISMATCH", "content size mismatch"],
    ["CHECKSUM_MISMATCH", "checksum mismatch"], ["UNEXPECTED_END", "unexpected end of input"],
    ["INVALID_ARGUMENT", "invalid argument"], ["OUTPUT_TOO_SMALL", "output buffer too small"],
    ["INPUT_AFTER_END", "input after the end of the frame"], ["OUT_OF_MEMORY", "out of memory"],
    ["SYSTEM_ERROR", "cannot start a thread"], ["MEMORY_LIMIT", "memory limit exceeded"],
    ["DICTIONARY_NEEDED", "the frame needs a dictionary"], ["DICTIONARY_MISMATCH", "wrong dictionary for the frame"],
  ];
  const { exports } = new WebAssembly.Instance(new WebAssembly.Module(readFileSync(new URL("zeltra_decode.wasm", dist))));
  const text = (fault) => {
    const bytes = new Uint8Array(exports.memory.buffer, exports.fault_text(fault), 64);
    return String.fromCharCode(...bytes.subarray(0, bytes.indexOf(0)));
  };
  assert.deepEqual(faults.map((_, i) => text(i + 1)), faults.map(([, message]) => message));
  assert.equal(text(faults.length + 1), "unknown error", "a fault the package does not name");
});
