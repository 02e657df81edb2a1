// zeltra-wasm/compress: the library's compressor in a module of its own, so
// that a page that only decodes never downloads it. Its blocks are the bytes
// the native library makes.
import { ModuleMemory, ZeltraError, checkBytes, instantiate } from "./module_memory.js";

const instance = await instantiate(new URL("./zeltra_compress.wasm", import.meta.url));
const { malloc, free, zeltra_compress_level, zeltra_get_needed_buffer_size } = instance.exports;
const memory = new ModuleMemory(instance);

function levelOf(options) {
  const level = options?.level ?? 6;
  if (!Number.isInteger(level) || level < 1 || level > 12) {
    throw new RangeError(`level must be an integer from 1 to 12, not ${level}`);
  }
  return level;
}

// Runs work(input, output) on copies of data and room for its block in the
// module's memory, freed on every path.
function withBuffers(data, work) {
  const input = malloc(data.length);
  const output = input && malloc(zeltra_get_needed_buffer_size(data.length));
  try {
    if (!output) throw new ZeltraError("out of memory");
    memory.write(input, data);
    return work(input, output);
  } finally {
    free(output);
    free(input);
  }
}

export function compressBlock(data, options) {
  checkBytes(data, "data");
  const level = levelOf(options);
  return withBuffers(data, (input, output) => {
    const length = zeltra_compress_level(input, data.length, output, level) >>> 0;
    if (length === 0) throw new ZeltraError("the data cannot be made smaller");
    return memory.read(output, length);
  });
}
