// Node's import of the package: the exports of the CommonJS build, so that
// import and require() share one instance of it (one module memory, one
// ZeltraError class).
import zeltra from "./index.js";

export const {
  ZeltraError, init, decompress, DecompressStream, decompressBlock, blockUncompressedSize, frameInfo, contentSize,
  ZeltraIndex, openIndex, readRange,
} = zeltra;
