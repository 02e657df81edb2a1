// Forged frames and blocks (test/forged.js) in Node, with the module's
// memory and the package's allocations watched: each refused with the right
// reason, within a few MiB of what a small valid file takes. Then random
// claims written into the size fields of real files, watched the same way.
import assert from "node:assert/strict";
import { test } from "node:test";

import { installProbe } from "./memory_probe.js";
import { generatedText, nativeFileFrame, nativeMissing, randomBytes } from "./support.js";

const probe = installProbe();
const zeltra = await import("zeltra-wasm");
const { forgedFaults, runForged } = await import("./forged.js");

test("forged frames and blocks: refused for what they are, in bounded memory", async () => {
  assert.deepEqual(forgedFaults(await runForged(zeltra, probe)), []);
});

// Where a real .zlt file keeps its claims: the header's block size, and
// each block's prefix and, for a compressed one, its header's size.
function claimFields(zlt) {
  const view = new DataView(zlt.buffer, zlt.byteOffset, zlt.byteLength);
  const fields = [6];
  for (let at = (view.getUint8(5) & 1) ? 18 : 10; ; ) {
    const value = view.getUint32(at, true);
    if (value === 0) return fields;
    fields.push(at);
    if (value < 0x80000000) fields.push(at + 6);
    at += 4 + (value & 0x7FFFFFFF);
  }
}

test("random claims in a real file's size fields: refused or decoded, in bounded memory", { skip: nativeMissing }, async () => {
  const zlt = nativeFileFrame(Uint8Array.from([...generatedText(150000, 41), ...randomBytes(70000, 42)]), "-B", "64K");
  const fields = claimFields(zlt);
  const options = { maxMemory: 2 ** 32 };
  zeltra.decompress(zlt, options);
  const baseline = probe.memoryBytes();
  probe.takeLargestArray();
  for (let seed = 1; seed <= 300; seed++) {
    const [pick, a, b, c, d] = randomBytes(5, seed);
    const mutant = zlt.slice();
    // A random number, or one near a claim that a block could make.
    const claim = pick & 1 ? (a << 24 | b << 16 | c << 8 | d) >>> 0 : (1 + (a & 0x1F)) << (b % 24 + 4);
    const view = new DataView(mutant.buffer);
    // Blocks of 256 MiB let the other claims go that far.
    if (pick & 2) view.setUint32(6, 256 << 20, true);
    view.setUint32(fields[(pick >> 2) % fields.length], claim, true);
    for (const decode of [() => zeltra.decompress(mutant, options), () => streamedLength(mutant, options)]) {
      try {
        await decode();
      } catch (error) {
        assert.equal(error.name, "ZeltraError", `mutant ${seed}: ${error}`);
      }
      assert.ok(probe.memoryBytes() - baseline <= 4 << 20, `mutant ${seed}: memory grew to ${probe.memoryBytes()}`);
      assert.ok(probe.takeLargestArray() <= 4 << 20, `mutant ${seed}: a large allocation`);
    }
  }
});

async function streamedLength(bytes, options) {
  let length = 0;
  for await (const chunk of new Blob([bytes]).stream().pipeThrough(new zeltra.DecompressStream(options))) length += chunk.length;
  return length;
}
