// The same package as a CommonJS program sees it, through require(): the
// declarations of the require branch, type-checked (strict) with the rest.
import zeltra = require("zeltra-wasm");
import compressing = require("zeltra-wasm/compress");

const data = new TextEncoder().encode("typed, required");
const frame: Uint8Array = compressing.compress(data, { level: 9 });
const back: Uint8Array = zeltra.decompress(frame, { maxMemory: 1 << 24 });
const stream: TransformStream<zeltra.Bytes, Uint8Array> = new zeltra.DecompressStream();
const compressor = new compressing.Compressor({ level: 1, blockSize: 1 << 20 });
const flushed: Uint8Array = compressor.flush();
const compressStream: TransformStream<compressing.Bytes, Uint8Array> = new compressing.CompressStream();
const flushing: Promise<void> = (compressStream as compressing.CompressStream).flush();
const info: zeltra.FrameInfo = zeltra.frameInfo(frame);
const size: number = zeltra.contentSize(frame);
const loaded: Promise<void> = zeltra.init();
const range: Promise<Uint8Array> = zeltra.openIndex(new Blob(["a .zlt file"])).then((index: zeltra.ZeltraIndex) => index.read(0, 5));

try {
  zeltra.decompressBlock(back);
} catch (error) {
  if (error instanceof zeltra.ZeltraError) {
    const code: zeltra.ZeltraErrorCode = error.code;
    console.log(error.name satisfies "ZeltraError", code, stream, loaded, compressor.push(back), flushed, flushing, info, size, range);
  }
}
