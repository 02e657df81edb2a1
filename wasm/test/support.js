// Shared by the tests: sample data (the corpus when it is there, generated
// data otherwise) and what the native build makes of it.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const repository = fileURLToPath(new URL("../..", import.meta.url));
const corpus = process.env.ZELTRA_CORPUS ?? join(repository, "../shared/corpus");
const nativeBuild = process.env.ZELTRA_NATIVE_BUILD ?? join(repository, "build");
const driver = join(nativeBuild, "driver/zeltra_test");
const tool = join(nativeBuild, "cli/zeltra");

// Most tests compare with the native build: without it they fail, unless
// ZELTRA_SKIP_NATIVE is set, which skips them (nativeMissing is the reason,
// for node:test's skip option).
const nativeFound = existsSync(driver) && existsSync(tool);
if (!nativeFound && !process.env.ZELTRA_SKIP_NATIVE) {
  throw new Error(`no native build in ${nativeBuild}: build it (cmake -S .. -B ../build -G Ninja && cmake --build ../build), `
    + "or set ZELTRA_NATIVE_BUILD to one, or set ZELTRA_SKIP_NATIVE=1 to skip the tests that need it");
}
export const nativeMissing = nativeFound ? false : "no native build, and ZELTRA_SKIP_NATIVE is set";

// Deterministic bytes from a seed (xorshift32).
export function randomBytes(length, seed = 1) {
  const bytes = new Uint8Array(length);
  let x = seed >>> 0 || 1;
  for (let i = 0; i < length; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    bytes[i] = x;
  }
  return bytes;
}

// Text-like data: words drawn from a small vocabulary, with now and then a
// run of random bytes, so that every kind of token appears.
export function generatedText(length, seed = 7) {
  const words = ["the ", "zeltra ", "block ", "stream ", "of ", "words ", "\n", "0123 ", "matches "];
  const noise = randomBytes(length, seed);
  const bytes = new Uint8Array(length);
  let at = 0;
  for (let i = 0; at < length; i++) {
    if (noise[i] < 8) {
      const run = randomBytes(Math.min(noise[i + 1] ?? 0, length - at), seed + i);
      bytes.set(run, at);
      at += run.length;
    } else {
      const word = words[noise[i] % words.length];
      for (let j = 0; j < word.length && at < length; j++) bytes[at++] = word.charCodeAt(j);
    }
  }
  return bytes;
}

// [name, bytes] pairs: the corpus files, or generated data without it.
export function samples() {
  if (existsSync(corpus)) {
    return readdirSync(corpus).sort()
      .filter((name) => statSync(join(corpus, name)).isFile())
      .map((name) => [name, new Uint8Array(readFileSync(join(corpus, name)))]);
  }
  return [["text", generatedText(300000)], ["short text", generatedText(1000, 3)]];
}

function inTemporaryFolder(work) {
  const folder = mkdtempSync(join(tmpdir(), "zeltra-wasm-"));
  try {
    return work(folder);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The driver's exit code for data the codec cannot make smaller.
const COULD_NOT_COMPRESS = 3;

// The block the native library makes of data at level 1 to 9; empty when it
// cannot make data smaller.
export function nativeBlock(data, level) {
  return inTemporaryFolder((folder) => {
    writeFileSync(join(folder, "in"), data);
    try {
      execFileSync(driver, [`c${level}`, join(folder, "in"), join(folder, "out")], { stdio: "ignore" });
    } catch (error) {
      if (error.status === COULD_NOT_COMPRESS) return new Uint8Array(0);
      throw error;
    }
    return new Uint8Array(readFileSync(join(folder, "out")));
  });
}

// The .zlt file the zeltra tool makes of data, with its extra arguments:
// from a pipe, so without the content size in its header.
export function nativeFrame(data, ...args) {
  return new Uint8Array(execFileSync(tool, ["-c", ...args], { input: data, maxBuffer: 1 << 30 }));
}

// The same from a file, so with the content size.
export function nativeFileFrame(data, ...args) {
  return inTemporaryFolder((folder) => {
    writeFileSync(join(folder, "in"), data);
    return new Uint8Array(execFileSync(tool, ["-c", ...args, join(folder, "in")], { maxBuffer: 1 << 30 }));
  });
}

// The dictionary `zeltra --train` makes of the samples, one file each, with
// its extra arguments.
export function nativeDictionary(samples, ...args) {
  return inTemporaryFolder((folder) => {
    const files = samples.map((sample, i) => {
      const name = join(folder, `sample${String(i).padStart(4, "0")}`);
      writeFileSync(name, sample);
      return name;
    });
    execFileSync(tool, ["--train", ...files, "-o", join(folder, "dict"), ...args]);
    return new Uint8Array(readFileSync(join(folder, "dict")));
  });
}

// What the zeltra tool makes of a .zlt stream: its content, or null when it
// refuses the stream.
export function nativeDecompress(zlt) {
  try {
    return new Uint8Array(execFileSync(tool, ["-dc"], { input: zlt, maxBuffer: 1 << 30, stdio: ["pipe", "pipe", "ignore"] }));
  } catch (error) {
    if (error.status === 1) return null;
    throw error;
  }
}

// The zeltra tool, compressing from a pipe to a pipe, for streams too large
// to hold.
export function spawnTool(...args) {
  return spawn(tool, ["-c", ...args], { stdio: ["pipe", "pipe", "inherit"] });
}

// Cuts bytes into pieces of random sizes from 1 to maxPiece.
export function randomPieces(bytes, maxPiece, seed) {
  const sizes = randomBytes(bytes.length, seed);
  const pieces = [];
  for (let at = 0, i = 0; at < bytes.length; i++) {
    const size = 1 + Math.floor((sizes[i] / 256) ** 3 * maxPiece);
    pieces.push(bytes.subarray(at, at + size));
    at += size;
  }
  return pieces;
}

// A stream of the pieces, given one at a time as the reader pulls.
export function streamOf(pieces) {
  let next = 0;
  return new ReadableStream({
    pull(controller) {
      if (next < pieces.length) controller.enqueue(pieces[next++]);
      else controller.close();
    },
  });
}

// Everything a stream gives, in one array.
export async function readAll(readable) {
  const chunks = [];
  for await (const chunk of readable) chunks.push(chunk);
  return Uint8Array.from(Buffer.concat(chunks));
}
