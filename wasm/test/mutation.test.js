// Random damage to real .zlt streams, decoded three ways: decompress,
// DecompressStream fed in random cuts, and the zeltra tool. All three must
// agree: the same content, or a refusal (a ZeltraError here). contentSize,
// which only walks the structure, gives the content's length of every
// stream that decodes and refuses none but those that do not. A module that
// read or wrote where it should not would show as a trap or as content the
// tool does not give.
import assert from "node:assert/strict";
import { test } from "node:test";

import { DecompressStream, ZeltraError, contentSize, decompress } from "zeltra-wasm";
import { generatedText, nativeDecompress, nativeFileFrame, nativeFrame, nativeMissing, randomBytes, randomPieces } from "./support.js";

const MUTANTS = 600;

// One of a few kinds of damage, chosen and placed by the seed's bytes.
function mutate(zlt, seed) {
  const [kind, a, b, c] = randomBytes(4, seed);
  const at = ((a << 8 | b) * zlt.length) >> 16;
  const copy = Uint8Array.from(zlt);
  switch (kind % 5) {
    case 0: // one bit
      copy[at] ^= 1 << (c & 7);
      return copy;
    case 1: // one byte
      copy[at] = c;
      return copy;
    case 2: // cut
      return copy.subarray(0, at);
    case 3: // bytes lost
      return Uint8Array.from([...copy.subarray(0, at), ...copy.subarray(at + 1 + (c & 15))]);
    default: // bytes added
      return Uint8Array.from([...copy.subarray(0, at), ...randomBytes(1 + (c & 7), seed), ...copy.subarray(at)]);
  }
}

function outcome(decode) {
  try {
    const result = decode();
    return typeof result === "number" ? result : Buffer.from(result).toString("base64");
  } catch (error) {
    if (!(error instanceof ZeltraError)) throw error;
    return "refused";
  }
}

async function streamOutcome(input, seed) {
  const chunks = [];
  try {
    const pieces = randomPieces(input, 3000, seed);
    const source = new ReadableStream({
      pull(controller) {
        if (pieces.length > 0) controller.enqueue(pieces.shift());
        else controller.close();
      },
    });
    for await (const chunk of source.pipeThrough(new DecompressStream())) chunks.push(chunk);
    return Buffer.concat(chunks).toString("base64");
  } catch (error) {
    if (!(error instanceof ZeltraError)) throw error;
    return "refused";
  }
}

test("damaged streams: decompress, DecompressStream and the tool agree", { skip: nativeMissing }, async () => {
  // Small frames, so that damage lands in every field: a two-frame stream,
  // one with the content size and one without, raw and compressed blocks.
  const zlt = Uint8Array.from(Buffer.concat([
    nativeFileFrame(generatedText(150000, 31), "-3", "-B", "64K"),
    nativeFrame(Uint8Array.from([...generatedText(4000, 32), ...randomBytes(3000, 33)]), "-9", "-B", "64K"),
  ]));
  let refused = 0;
  for (let seed = 1; seed <= MUTANTS; seed++) {
    const mutant = mutate(zlt, seed);
    const whole = outcome(() => decompress(mutant));
    const native = nativeDecompress(mutant);
    assert.equal(whole, native === null ? "refused" : Buffer.from(native).toString("base64"), `mutant ${seed}`);
    assert.equal(await streamOutcome(mutant, seed), whole, `mutant ${seed} as a stream`);
    const size = outcome(() => contentSize(mutant));
    if (whole !== "refused") assert.equal(size, Buffer.from(whole, "base64").length, `mutant ${seed}'s content size`);
    if (size === "refused") assert.equal(whole, "refused", `mutant ${seed}: refused by contentSize alone`);
    refused += whole === "refused";
  }
  assert.ok(refused > MUTANTS / 2, `only ${refused} of ${MUTANTS} refused`);
});
