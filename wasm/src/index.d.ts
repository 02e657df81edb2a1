/** Thrown for input that is not what it claims to be, with the reason. */
export class ZeltraError extends Error {
  name: "ZeltraError";
}

/** Bytes as every function takes them: an ArrayBuffer or any view of one. */
export type Bytes = ArrayBufferLike | ArrayBufferView;

export interface DecompressOptions {
  /**
   * The most memory a call may take, in bytes: the module's memory, which
   * holds a block's payload and content (and never shrinks). A block that
   * needs more is refused with a ZeltraError that names this option.
   * 256 MiB by default.
   */
  maxMemory?: number;
}

/**
 * Loads the decoding module. In Node it loads on first use and this is not
 * needed; in a browser await it once before the first decompress,
 * decompressBlock or blockUncompressedSize (a DecompressStream waits by
 * itself).
 */
export function init(): Promise<void>;

/**
 * Decodes a .zlt stream: every frame in it, back to back, with each block's
 * size and checksum and each frame's content size and XXH64 checked.
 */
export function decompress(data: Bytes, options?: DecompressOptions): Uint8Array;

/**
 * A .zlt stream decoded as it arrives, one block's content per chunk:
 * `response.body.pipeThrough(new DecompressStream())`. It holds at most one
 * block's payload and content beside the input chunk in hand. A fault
 * errors the stream with a ZeltraError.
 */
export class DecompressStream extends TransformStream<Bytes, Uint8Array> {
  constructor(options?: DecompressOptions);
}

/** Decodes one ZELTRA block, checking it against its own length and size. */
export function decompressBlock(block: Bytes, options?: DecompressOptions): Uint8Array;

/** The uncompressed size a ZELTRA block's header gives. */
export function blockUncompressedSize(block: Bytes): number;
