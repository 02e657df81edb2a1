// A program that uses the package as its declarations describe it; the test
// type-checks it (strict) and fails on any mismatch.
import { DecompressStream, ZeltraError, blockUncompressedSize, decompress, decompressBlock } from "zeltra-wasm";
import { compress, compressBlock, type CompressOptions } from "zeltra-wasm/compress";

const options: CompressOptions = { level: 9 };
const data: Uint8Array = new TextEncoder().encode("typed");
const frame: Uint8Array = compress(data, options);
const block: Uint8Array = compressBlock(data);
const size: number = blockUncompressedSize(block);
const back: Uint8Array = decompress(frame);
const same: Uint8Array = decompressBlock(block);

async function stream(response: Response): Promise<Uint8Array[]> {
  const chunks: Uint8Array[] = [];
  const readable: ReadableStream<Uint8Array> = response.body!.pipeThrough(new DecompressStream());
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
