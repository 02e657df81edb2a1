// Frames and blocks forged by hand whose headers claim far more than their
// bytes hold, run through decompress, DecompressStream, decompressBlock and
// contentSize with the memory each takes watched: the same table and the same run in
// Node and in Chromium. Plain JavaScript, for both.

const MiB = 1 << 20;

// A block's bit stream: fields [value, bits], most significant bit first,
// in 32-bit little-endian words.
function stream(fields) {
  const bits = [];
  for (const [value, count] of fields) {
    for (let i = count - 1; i >= 0; i--) bits.push(Math.floor(value / 2 ** i) % 2);
  }
  while (bits.length % 32 !== 0) bits.push(0);
  const bytes = [];
  for (let at = 0; at < bits.length; at += 32) {
    const word = bits.slice(at, at + 32).reduce((sum, bit) => sum * 2 + bit, 0);
    bytes.push(word & 0xFF, (word >>> 8) & 0xFF, (word >>> 16) & 0xFF, word >>> 24);
  }
  return bytes;
}

const le32 = (value) => [value & 0xFF, (value >>> 8) & 0xFF, (value >>> 16) & 0xFF, value >>> 24];
const le64 = (value) => [...le32(Number(BigInt.asUintN(32, value))), ...le32(Number(value >> 32n))]; // of a BigInt

// Tokens: a change to literals of 8 bits (base 0), a Literal, a RepeatMatch
// (last offset 1 at the start) with its interleaved gamma length, the end.
const WIDTH_8 = [0b001000001, 9];
const literal = (byte) => [0x100 | byte, 9];
function repeat(length) {
  const fields = [[0b0100, 4]];
  const data = length.toString(2).slice(1);
  for (let i = 0; i < data.length; i++) fields.push([Number(data[i]) * 2 + (i < data.length - 1 ? 1 : 0), 2]);
  return fields;
}
const END = [0, 12];

// A block: "KW", the size it claims, no checksum, then the bytes after it.
const block = (claimed, body) => Uint8Array.from([0x4B, 0x57, ...le32(claimed), ...le32(0), ...body]);
// One "a" and then length more: the smallest block that truly makes a lot.
const run = (length) => block(1 + length, stream([WIDTH_8, literal(0x61), ...repeat(length), END]));
// Words that are no stream, the same every time (xorshift32).
function garbage(length, seed) {
  const bytes = [];
  for (let x = seed; bytes.length < length;) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    bytes.push(x & 0xFF);
  }
  return bytes;
}

// A frame's header: the block size, and the content size when given.
const header = (blockSize, contentSize) => [0x89, 0x5A, 0x4C, 0x54, 1, contentSize === undefined ? 0 : 1,
  ...le32(blockSize), ...(contentSize === undefined ? [] : le64(contentSize))];
const prefix = (raw, stored) => le32((raw ? 0x80000000 : 0) + stored);
const END_MARK = le32(0);
const EMPTY_XXH64 = le64(0xEF46DB3751D8E999n);
const ABC_XXH64 = le64(0x44BC2CF5AD770999n);

const frame = (...parts) => Uint8Array.from(parts.flatMap((part) => [...part]));
const claim256 = stream([WIDTH_8, literal(0x61), END]);

// A small valid file and block, decoded first: what the memory is measured
// against.
export const smallFrame = frame(header(MiB, 3n), prefix(true, 3), [0x61, 0x62, 0x63], END_MARK, ABC_XXH64);
export const smallBlock = run(1000);

// [what it is, its bytes, the error message (or pattern), or the content's
// length when it decodes; and what contentSize gives, which does not decode].
export const forgedFrames = [
  ["a 40-byte frame: 256 MiB blocks, one short block claiming 256 MiB",
    frame(header(256 * MiB), prefix(false, 14), block(256 * MiB, claim256), END_MARK, le64(0n)), "damaged block 1",
    256 * MiB],
  ["a 114-byte file claiming a stored block of 256 MiB",
    frame(header(256 * MiB), prefix(true, 256 * MiB), garbage(100, 1)), "unexpected end of input"],
  ["a compressed block claiming 256 MiB, cut short",
    frame(header(256 * MiB), prefix(false, 256 * MiB), block(256 * MiB, garbage(20, 2))), "unexpected end of input"],
  ["a valid block header over garbage",
    frame(header(256 * MiB), prefix(false, 4010), block(256 * MiB, garbage(4000, 3)), END_MARK, le64(0n)),
    "damaged block 1", 256 * MiB],
  ["a content size of 2^64 - 1 and a 3-byte content",
    frame(header(64 * 1024, 2n ** 64n - 1n), prefix(true, 3), [0x61, 0x62, 0x63], END_MARK, ABC_XXH64),
    "content size mismatch"],
  ["a content size of 2^50, cut after the header", frame(header(256 * MiB, 2n ** 50n)), "unexpected end of input"],
  ["256 MiB blocks and none of them", frame(header(256 * MiB), END_MARK, EMPTY_XXH64), 0],
  ["a skippable frame claiming 4 GiB - 1 bytes over 100, after a frame",
    frame(smallFrame, [0x80, 0x5A, 0x4C, 0x53], le32(0xFFFFFFFF), garbage(100, 5)), "unexpected end of input"],
];

export const forgedBlocks = [
  ["a 14-byte block claiming 2000 MiB", block(2000 * MiB, claim256), "damaged block"],
  ["a block header claiming 4 GiB - 1 bytes, and nothing after it", block(0xFFFFFFFF, []), "damaged block"],
  ["a block header claiming 256 MiB over garbage", block(256 * MiB, garbage(4000, 4)), "damaged block"],
];

// Blocks whose tokens truly make what they claim, more than the default
// limit lets them have: refused before any memory is taken for them.
export const truthfulFrames = [
  ["a 22-byte block that truly makes 256 MiB",
    frame(header(256 * MiB), prefix(false, 22), run(256 * MiB - 1), END_MARK, le64(0n)),
    /^block 1 needs 256(\.\d)? MiB of memory, more than maxMemory allows \(256 MiB\)$/],
];
export const truthfulBlocks = [
  ["a 22-byte block that truly makes 300 MiB", run(300 * MiB - 1),
    /^the block needs 300(\.\d)? MiB of memory, more than maxMemory allows \(256 MiB\)$/],
];

// What a call gave: its error's message, or the content's length.
async function outcome(decode) {
  try {
    return (await decode()).length;
  } catch (error) {
    return error.name === "ZeltraError" ? error.message : `${error.name}: ${error.message}`;
  }
}

// The bytes in pieces of 16, through a DecompressStream.
async function streamed(zeltra, bytes, options) {
  let at = 0;
  const source = new ReadableStream({
    pull(controller) {
      if (at < bytes.length) controller.enqueue(bytes.subarray(at, at += 16));
      else controller.close();
    },
  });
  let length = 0;
  for await (const chunk of source.pipeThrough(new zeltra.DecompressStream(options))) length += chunk.length;
  return { length };
}

// Runs every case on the package (loaded after the probe was installed):
// the forged ones under the default limit and under one that would let them
// have 4 GiB, the truthful ones under the default. For each, the outcome and
// how far the memory and allocations went above the small valid file's.
export async function runForged(zeltra, probe) {
  zeltra.decompress(smallFrame);
  zeltra.decompressBlock(smallBlock);
  const baseline = probe.memoryBytes();
  probe.takeLargestArray();
  const calls = [];
  const add = (frames, blocks, options, label) => {
    for (const [name, bytes, expected] of frames) {
      calls.push([`decompress${label}: ${name}`, () => zeltra.decompress(bytes, options), expected]);
      calls.push([`DecompressStream${label}: ${name}`, () => streamed(zeltra, bytes, options), expected]);
    }
    for (const [name, bytes, expected] of blocks) {
      calls.push([`decompressBlock${label}: ${name}`, () => zeltra.decompressBlock(bytes, options), expected]);
    }
  };
  add(forgedFrames, forgedBlocks, undefined, "");
  for (const [name, bytes, decoded, sized = decoded] of forgedFrames) {
    calls.push([`contentSize: ${name}`, () => ({ length: zeltra.contentSize(bytes) }), sized]);
  }
  add(forgedFrames, forgedBlocks, { maxMemory: 4 * 1024 * MiB }, " (maxMemory 4 GiB)");
  add(truthfulFrames, truthfulBlocks, undefined, "");
  const results = [];
  for (const [name, call, expected] of calls) {
    const got = await outcome(call);
    results.push({
      name,
      got,
      expected: expected instanceof RegExp ? { pattern: expected.source } : expected,
      memoryGrowth: probe.memoryBytes() - baseline,
      largestArray: probe.takeLargestArray(),
    });
  }
  return results;
}

// What is wrong in runForged's results, one line each: a wrong outcome, or
// memory or an allocation more than `slack` bytes above the small file's.
export function forgedFaults(results, slack = 4 * MiB) {
  const faults = [];
  for (const { name, got, expected, memoryGrowth, largestArray } of results) {
    const right = typeof expected === "object" ? new RegExp(expected.pattern).test(got) : got === expected;
    if (!right) faults.push(`${name}: gave ${JSON.stringify(got)}, not ${JSON.stringify(expected)}`);
    if (memoryGrowth > slack) faults.push(`${name}: the module's memory grew by ${memoryGrowth} bytes`);
    if (largestArray > slack) faults.push(`${name}: allocated ${largestArray} bytes at once`);
  }
  return faults;
}
