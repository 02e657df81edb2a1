// zeltra-wasm/compress: the library's compressor in a module of its own, so
// that a page that only decodes never downloads it. Its frames and blocks
// are the bytes the native library makes.
import { lazyModule } from "./load.js";
import { ModuleMemory, ZeltraError, toBytes } from "./module_memory.js";

const compressor = lazyModule(() => new URL("../zeltra_compress.wasm", import.meta.url), (instance) => ({
  exports: instance.exports,
  memory: new ModuleMemory(instance),
}));

export const init = compressor.init;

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
function withBuffers({ exports: { malloc, free }, memory }, data, room, work) {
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
  const bytes = toBytes(data, "data");
  const level = levelOf(options);
  const wasm = compressor.get();
  const { frame_bound: frameBound, frame_compress: frameCompress } = wasm.exports;
  return withBuffers(wasm, bytes, frameBound(bytes.length), (input, output) =>
    wasm.memory.read(output, frameCompress(input, bytes.length, output, level) >>> 0));
}

// One ZELTRA block of data, as the native library's compress_level makes it.
export function compressBlock(data, options) {
  const bytes = toBytes(data, "data");
  const level = levelOf(options);
  const wasm = compressor.get();
  const { zeltra_compress_level: compressLevel, zeltra_get_needed_buffer_size: neededSize } = wasm.exports;
  return withBuffers(wasm, bytes, neededSize(bytes.length), (input, output) => {
    const length = compressLevel(input, bytes.length, output, level) >>> 0;
    if (length === 0) throw new ZeltraError("the data cannot be made smaller");
    return wasm.memory.read(output, length);
  });
}
