// zeltra-wasm: decodes ZELTRA blocks with the library's bounded decoder,
// compiled to WebAssembly; no input can make it read or write outside its
// buffers.
import { ModuleMemory, ZeltraError, checkBytes, instantiate } from "./module_memory.js";

export { ZeltraError };

const instance = await instantiate(new URL("./zeltra_decode.wasm", import.meta.url));
const { zeltra_decompress_bounded, zeltra_get_uncompressed_size } = instance.exports;
instance.exports.zeltra_wasm_start();
const memory = new ModuleMemory(instance);

const BLOCK_HEADER_SIZE = 10;

// The size of the block at `at` in the module's memory, which holds `length`
// bytes of it.
function headerSize(at, length) {
  const size = length < BLOCK_HEADER_SIZE ? 0 : zeltra_get_uncompressed_size(at) >>> 0;
  if (size === 0) throw new ZeltraError("not a zeltra block");
  return size;
}

export function blockUncompressedSize(block) {
  checkBytes(block, "block");
  const at = memory.reserve(BLOCK_HEADER_SIZE);
  memory.write(at, block.subarray(0, BLOCK_HEADER_SIZE));
  return headerSize(at, block.length);
}

export function decompressBlock(block) {
  const size = blockUncompressedSize(block);
  const at = memory.reserve(block.length + size);
  memory.write(at, block);
  const output = at + block.length;
  if (zeltra_decompress_bounded(at, block.length, output, size) >>> 0 !== size) {
    throw new ZeltraError("damaged block");
  }
  return memory.read(output, size);
}
