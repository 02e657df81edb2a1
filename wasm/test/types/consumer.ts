// A program that uses the package as its declarations describe it; the test
// type-checks it (strict) and fails on any mismatch.
import {
  DecompressStream, ZeltraError, blockUncompressedSize, decompress, decompressBlock, init, type DecompressOptions,
} from "zeltra-wasm";
import { compress, compressBlock, init as initCompress, type CompressOptions } from "zeltra-wasm/compress";

await Promise.all([init(), initCompress()]);
const options: CompressOptions = { level: 9 };
const limit: DecompressOptions = { maxMemory: 64 << 20 };
const data: Uint8Array = new TextEncoder().encode("typed");
const frame: Uint8Array = compress(data, options);
const block: Uint8Array = compressBlock(data.buffer);
const size: number = blockUncompressedSize(new DataView(block.buffer));
const back: Uint8Array = decompress(frame.buffer, limit);
const same: Uint8Array = decompressBlock(block, limit);

async function stream(response: Response): Promise<Uint8Array[]> {
  const chunks: Uint8Array[] = [];
  const readable: ReadableStream<Uint8Array> = response.body!.pipeThrough(new DecompressStream(limit));
  for await (const chunk of readable) chunks.push(chunk);
  return chunks;
}

try {
  decompress(new Uint8Array(0));
} catch (error) {
  if (error instanceof ZeltraError) console.log(error.name satisfies "ZeltraError", error.message, size, back, same, stream);
}

// @ts-expect-error: a level is a number
compress(data, { level: "9" });
// @ts-expect-error: so is a limit
decompress(data, { maxMemory: "1G" });
// @ts-expect-error: a string is no bytes
decompress("zeltra");
