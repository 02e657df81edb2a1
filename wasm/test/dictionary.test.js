import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { compress } from "zeltra-wasm/compress";
import { DecompressStream, ZeltraError, decompress } from "zeltra-wasm";
import { generatedText, nativeFileFrame, nativeMissing, streamOf } from "./support.js";

const dictionary = generatedText(60000, 31);
// Within the last 4 KiB of the dictionary, which level 1 reaches.
const message = Uint8Array.from([...dictionary.subarray(56100, 56800), ...dictionary.subarray(59000, 59800)]);

async function readAll(stream) {
  const chunks = [];
  for await (const chunk of stream) chunks.push(...chunk);
  return Uint8Array.from(chunks);
}

test("compress with a dictionary; decompress and DecompressStream with the same", async () => {
  for (const level of [1, 6, 12]) {
    const frame = compress(message, { level, dictionary });
    assert.ok(frame.length * 3 < compress(message, { level }).length, `level ${level}`);
    assert.deepEqual(decompress(frame, { dictionary: dictionary.buffer }), message, `level ${level}`);
    const pieces = [frame.subarray(0, 7), frame.subarray(7, 30), frame.subarray(30)];
    assert.deepEqual(await readAll(streamOf(pieces).pipeThrough(new DecompressStream({ dictionary }))), message);
  }
  // A frame made without one decodes with one too.
  assert.deepEqual(decompress(compress(message), { dictionary }), message);
});

test("a frame made with a dictionary is refused without it or with another", () => {
  const frame = compress(message, { dictionary });
  const other = dictionary.slice();
  other[5] ^= 1;
  for (const [given, code] of [[undefined, "ZELTRA_ERROR_DICTIONARY_NEEDED"], [other, "ZELTRA_ERROR_DICTIONARY_MISMATCH"]]) {
    assert.throws(() => decompress(frame, { dictionary: given }), (error) => error instanceof ZeltraError && error.code === code);
  }
  assert.throws(() => decompress(frame, { dictionary: "text" }), TypeError);
});

test("the same bytes as the tool's -D", { skip: nativeMissing }, () => {
  const folder = mkdtempSync(join(tmpdir(), "zeltra-dict-"));
  try {
    writeFileSync(join(folder, "dict"), dictionary);
    for (const level of [1, 9, 12]) {
      assert.deepEqual(compress(message, { level, dictionary }),
        nativeFileFrame(message, `-${level}`, "-D", join(folder, "dict")), `level ${level}`);
    }
  } finally {
    rmSync(folder, { recursive: true });
  }
});
