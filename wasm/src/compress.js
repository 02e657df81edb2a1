// zeltra-wasm/compress: the library's compressor in a module of its own, so
// that a page that only decodes never downloads it. Its frames and blocks
// are the bytes the native library makes.
import { ModuleMemory, ZeltraError, checkBytes, instantiate } from "./module_memory.js";

const instance = await instantiate(new URL("./zeltra_compress.wasm", import.meta.url));
const {
  malloc, free, zeltra_compress_level, zeltra_get_needed_buffer_size, frame_bound: frameBound,
  frame_compress: frameCompress,
} = instance.exports;
const memory = new ModuleMemory(instance);

function levelOf(options) {
  const level = options?.level ?? 6;
  if (!Number.isInteger(level) || level < 1 || level > 12) {
    throw new RangeError(`level must be an integer from 1 to 12, not ${level}`);
  }
  return level;
}

// Runs work(input, output) on a copy of data and `room` bytes in the
// module's memory, freed on every path. Memory that runs out inside the
// module stops it with a trap.
function withBuffers(data, room, work) {
  const input = malloc(data.length);
  const output = input && room && malloc(room);
  try {
    if (!output) throw new ZeltraError("out of memory");
    memory.write(input, data);
    return work(input, output);
  } catch (error) {
    throw error instanceof WebAssembly.RuntimeError ? new ZeltraError("out of memory") : error;
  } finally {
    free(output);
    free(input);
  }
}

// A .zlt frame of data: the bytes the native library (and the zeltra tool,
// for a file) writes at that level, with the content size and blocks of
// 1 MiB; decompress gives data back.
export function compress(data, options) {
  checkBytes(data, "data");
  const level = levelOf(options);
  return withBuffers(data, frameBound(data.length), (input, output) =>
    memory.read(output, frameCompress(input, data.length, output, level) >>> 0));
}

// One ZELTRA block of data, as the native library's compress_level makes it.
export function compressBlock(data, options) {
  checkBytes(data, "data");
  const level = levelOf(options);
  return withBuffers(data, zeltra_get_needed_buffer_size(data.length), (input, output) => {
    const length = zeltra_compress_level(input, data.length, output, level) >>> 0;
    if (length === 0) throw new ZeltraError("the data cannot be made smaller");
    return memory.read(output, length);
  });
}
