/** Bytes as every function takes them: an ArrayBuffer or any view of one. */
export type Bytes = ArrayBufferLike | ArrayBufferView;

export interface CompressOptions {
  /** 1 (fastest) to 12 (smallest); 6 by default. */
  level?: number;
  /**
   * The content bytes of each block of a frame, 65536 to 268435456; 1 MiB
   * by default, as the zeltra tool's. Not for compressBlock.
   */
  blockSize?: number;
  /**
   * Bytes that the decoding side holds too, which every block of a frame
   * may copy from, so that small data shrinks much more; the frame names
   * it, and decompress needs the same dictionary. Not for compressBlock.
   */
  dictionary?: Bytes;
}

/**
 * Loads the compressing module. In Node it loads on first use and this is
 * not needed; in a browser await it once before the first call.
 */
export function init(): Promise<void>;

/**
 * Compresses data into a .zlt frame (blocks of 1 MiB unless blockSize says
 * otherwise, the content size in its header): the bytes the native library,
 * and the zeltra tool for a file, write at that level. `decompress` gives
 * data back.
 */
export function compress(data: Bytes, options?: CompressOptions): Uint8Array;

/**
 * Compresses data into one ZELTRA block, the bytes the native library makes
 * at that level. Throws a ZeltraError for data that cannot be made smaller.
 */
export function compressBlock(data: Bytes, options?: CompressOptions): Uint8Array;

export interface TrainOptions {
  /** The dictionary's largest size, 256 to 268435456; 65536 by default. */
  maxSize?: number;
}

/**
 * Trains a dictionary for small data (records, messages, log chunks of a
 * few KB) on samples of it, one per array element: the stretches that the
 * most samples share, the most valuable last; the bytes the native
 * library's trainer (and `zeltra --train`) make, the same for the same
 * samples. It may be shorter than maxSize when the samples share less.
 * Throws a RangeError for fewer than 2 samples or a bad maxSize, and a
 * ZeltraError when the samples share nothing.
 */
export function trainDictionary(samples: Bytes[], options?: TrainOptions): Uint8Array;

/**
 * Compresses content given in pieces into a .zlt stream: the bytes the
 * zeltra tool writes from a pipe (frames without the content size), whatever
 * the pieces. Each call returns the bytes it made ready, often none: a block
 * is compressed once it is full. One Compressor can write stream after
 * stream; any number of them share the module.
 */
export class Compressor {
  constructor(options?: CompressOptions);
  /** Takes the next piece of content: returns the frame's header when it starts one, and the blocks it filled. */
  push(chunk: Bytes): Uint8Array;
  /**
   * Ends the frame: its last block, the end mark and the checksum, so that
   * everything written so far decodes to all content so far. The next push
   * starts a new frame. With nothing new since the last frame's end it
   * returns nothing. Costs 22 bytes beside the short block.
   */
  flush(): Uint8Array;
  /**
   * Ends the stream as flush does; a stream with no frame yet gets an empty
   * one (22 bytes). The next push starts a new stream.
   */
  end(): Uint8Array;
  /** Drops what the current frame holds, and starts a new stream. */
  reset(): void;
}

/**
 * A .zlt stream of the content written to it, a TransformStream like the
 * platform's CompressionStream: `readable.pipeThrough(new CompressStream())`.
 * Its bytes are those of a Compressor (the zeltra tool's from a pipe).
 * Closing the writable side ends the stream.
 */
export class CompressStream extends TransformStream<Bytes, Uint8Array> {
  constructor(options?: CompressOptions);
  /**
   * Ends the frame after the chunks written to the stream before this call
   * (awaited or not), as Compressor's flush does; resolves once its bytes
   * are on the readable side. Rejects once the stream is closed or errored.
   */
  flush(): Promise<void>;
}
