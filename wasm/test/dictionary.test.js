import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { CompressStream, Compressor, compress } from "zeltra-wasm/compress";
import { DecompressStream, ZeltraError, contentSize, decompress, frameInfo } from "zeltra-wasm";
import { generatedText, nativeFileFrame, nativeFrame, nativeMissing, streamOf } from "./support.js";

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

test("the same bytes as the tool's -D", { skip: nativeMissing }, async () => {
  const folder = mkdtempSync(join(tmpdir(), "zeltra-dict-"));
  try {
    writeFileSync(join(folder, "dict"), dictionary);
    for (const level of [1, 9, 12]) {
      assert.deepEqual(compress(message, { level, dictionary }),
        nativeFileFrame(message, `-${level}`, "-D", join(folder, "dict")), `level ${level}`);
    }
    // In pieces, as the tool writes from a pipe.
    const piped = nativeFrame(message, "-6", "-D", join(folder, "dict"));
    const compressor = new Compressor({ level: 6, dictionary });
    const pieces = [compressor.push(message.subarray(0, 500)), compressor.push(message.subarray(500)), compressor.end()];
    assert.deepEqual(Uint8Array.from(pieces.flatMap((piece) => [...piece])), piped);
    const streamed = await readAll(streamOf([message]).pipeThrough(new CompressStream({ level: 6, dictionary })));
    assert.deepEqual(streamed, piped);
    assert.deepEqual(decompress(piped, { dictionary }), message);
  } finally {
    rmSync(folder, { recursive: true });
  }
});

test("compact frames from the tool: decoded, queried, and held until their checksum", { skip: nativeMissing }, async () => {
  const folder = mkdtempSync(join(tmpdir(), "zeltra-compact-"));
  try {
    writeFileSync(join(folder, "dict"), dictionary);
    const plain = nativeFileFrame(message, "-9", "--compact");
    const withDictionary = nativeFileFrame(message, "-12", "--compact", "-D", join(folder, "dict"));
    const raw = nativeFileFrame(dictionary.subarray(0, 10), "--compact");
    assert.equal(plain.length + 26, nativeFileFrame(message, "-9").length);
    assert.deepEqual(decompress(plain), message);
    assert.deepEqual(decompress(withDictionary, { dictionary }), message);
    assert.deepEqual(decompress(raw), dictionary.subarray(0, 10));
    assert.deepEqual(frameInfo(plain), { version: 1, blockSize: 65536, contentSize: message.length, headerSize: 10 });
    assert.equal(contentSize(Uint8Array.from([...plain, ...raw])), message.length + 10);
    // Cut anywhere, with the stream's pieces.
    const pieces = [withDictionary.subarray(0, 3), withDictionary.subarray(3, 12), withDictionary.subarray(12, 40),
      withDictionary.subarray(40)];
    assert.deepEqual(await readAll(streamOf(pieces).pipeThrough(new DecompressStream({ dictionary }))), message);
    // A checksum that does not match: nothing of the content comes out.
    const damaged = plain.slice();
    damaged[damaged.length - 1] ^= 1;
    const chunks = [];
    const stream = streamOf([damaged]).pipeThrough(new DecompressStream());
    await assert.rejects(async () => {
      for await (const chunk of stream) chunks.push(chunk);
    }, (error) => error.code === "ZELTRA_ERROR_CHECKSUM_MISMATCH");
    assert.deepEqual(chunks, []);
  } finally {
    rmSync(folder, { recursive: true });
  }
});
