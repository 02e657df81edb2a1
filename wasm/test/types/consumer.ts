// A program that uses the package as its declarations describe it; the test
// type-checks it (strict) and fails on any mismatch.
import {
  DecompressStream, ZeltraError, ZeltraIndex, blockUncompressedSize, contentSize, decompress, decompressBlock, frameInfo,
  init, openIndex, readRange, type DecompressOptions, type FrameInfo, type RangeOptions, type ZeltraErrorCode,
} from "zeltra-wasm";
import {
  CompressStream, Compressor, compress, compressBlock, init as initCompress, trainDictionary, type CompressOptions,
  type TrainOptions,
} from "zeltra-wasm/compress";

await Promise.all([init(), initCompress()]);
const options: CompressOptions = { level: 9, blockSize: 1 << 16 };
const limit: DecompressOptions = { maxMemory: 64 << 20 };
const data: Uint8Array = new TextEncoder().encode("typed");
const frame: Uint8Array = compress(data, options);
const block: Uint8Array = compressBlock(data.buffer);
const size: number = blockUncompressedSize(new DataView(block.buffer));
const back: Uint8Array = decompress(frame.buffer, limit);
const same: Uint8Array = decompressBlock(block, limit);
const training: TrainOptions = { maxSize: 4096 };
const dictionary: Uint8Array = trainDictionary([data, data.buffer, new DataView(frame.buffer)], training);

const compressor = new Compressor(options);
const pieces: Uint8Array[] = [compressor.push(data), compressor.flush(), compressor.push(data.buffer), compressor.end()];
compressor.reset();
const info: FrameInfo = frameInfo(pieces[0]);
const stored: number | undefined = info.contentSize;
const total: number = contentSize(frame) + info.blockSize + info.headerSize + info.version;

async function streamCompressed(): Promise<void> {
  const compressing = new CompressStream({ level: 1 });
  const readable: ReadableStream<Uint8Array> = compressing.readable;
  const writer = compressing.writable.getWriter();
  await writer.write(data);
  await compressing.flush();
  await writer.close();
  console.log(readable);
}

async function stream(response: Response): Promise<Uint8Array[]> {
  const chunks: Uint8Array[] = [];
  const readable: ReadableStream<Uint8Array> = response.body!.pipeThrough(new DecompressStream(limit));
  for await (const chunk of readable) chunks.push(chunk);
  return chunks;
}

async function ranges(file: File): Promise<Uint8Array[]> {
  const options: RangeOptions = { maxMemory: 64 << 20, fetchOptions: { credentials: "include" } };
  const index: ZeltraIndex = await openIndex(file, options);
  const counts: number = index.contentSize + index.blocks + index.tableSize + index.blocksDecoded + index.bytesRead;
  return [await index.read(0, counts), await readRange("/big.zlt", 10, 20), await readRange(new URL("https://a.example/b.zlt"), 0, 1)];
}

try {
  decompress(new Uint8Array(0));
} catch (error) {
  if (error instanceof ZeltraError) {
    const code: ZeltraErrorCode = error.code;
    console.log(error.name satisfies "ZeltraError", error.message, code, size, back, same, dictionary, stream, stored, total);
  }
}

// @ts-expect-error: a level is a number
compress(data, { level: "9" });
// @ts-expect-error: so is a limit
decompress(data, { maxMemory: "1G" });
// @ts-expect-error: a string is no bytes
decompress("zeltra");
// @ts-expect-error: a code is one of the frame library's
const wrong: ZeltraErrorCode = "ZELTRA_ERROR_NONE";
// @ts-expect-error: so is a block size
new Compressor({ blockSize: "1M" });
// @ts-expect-error: a range's source is a Blob or a URL, not bytes
openIndex(data);
// @ts-expect-error: the index is made by openIndex
new ZeltraIndex();
console.log(wrong, streamCompressed, ranges);
