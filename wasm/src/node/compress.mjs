// Node's import of zeltra-wasm/compress: the CommonJS build's, as for the
// package's main module.
import zeltra from "./compress.js";

export const { init, compress, compressBlock, trainDictionary, Compressor, CompressStream } = zeltra;
