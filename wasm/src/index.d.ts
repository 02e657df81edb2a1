/**
 * The code of a ZeltraError: "ZELTRA_ERROR_" and the fault's name, the name
 * of the frame library's error code for it. Stable across versions, where
 * a message may be reworded.
 */
export type ZeltraErrorCode =
  | "ZELTRA_ERROR_NOT_A_FRAME"
  | "ZELTRA_ERROR_TRAILING_DATA"
  | "ZELTRA_ERROR_UNSUPPORTED_VERSION"
  | "ZELTRA_ERROR_UNKNOWN_FLAGS"
  | "ZELTRA_ERROR_INVALID_BLOCK_SIZE"
  | "ZELTRA_ERROR_BLOCK_SIZE_ABOVE_LIMIT"
  | "ZELTRA_ERROR_DAMAGED_BLOCK"
  | "ZELTRA_ERROR_CONTENT_SIZE_MISMATCH"
  | "ZELTRA_ERROR_CHECKSUM_MISMATCH"
  | "ZELTRA_ERROR_UNEXPECTED_END"
  | "ZELTRA_ERROR_INVALID_ARGUMENT"
  | "ZELTRA_ERROR_OUTPUT_TOO_SMALL"
  | "ZELTRA_ERROR_INPUT_AFTER_END"
  | "ZELTRA_ERROR_OUT_OF_MEMORY"
  | "ZELTRA_ERROR_SYSTEM_ERROR"
  | "ZELTRA_ERROR_MEMORY_LIMIT";

/** Thrown for input that is not what it claims to be, with the reason and its code. */
export class ZeltraError extends Error {
  constructor(message: string, code: ZeltraErrorCode);
  name: "ZeltraError";
  code: ZeltraErrorCode;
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
  /**
   * The dictionary that frames were compressed with (the same bytes as
   * compress's dictionary): a frame made with one is refused without it
   * (code "dictionary_needed") or with another ("dictionary_mismatch"),
   * before any of its content. Frames made without one decode alike.
   * Not for decompressBlock.
   */
  dictionary?: Bytes;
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

/** The header of a .zlt frame. */
export interface FrameInfo {
  /** The format's version: 1. */
  version: number;
  /** The content bytes of each block but the last. */
  blockSize: number;
  /**
   * The content's length that the header gives, or undefined for a frame
   * written without it (from a pipe, or by a Compressor). Exact up to
   * Number.MAX_SAFE_INTEGER.
   */
  contentSize: number | undefined;
  /** The header's own length: 10 bytes, or 18 with the content size. */
  headerSize: number;
}

/** Reads the header of the frame that data starts with (of which it needs no more than the header). */
export function frameInfo(data: Bytes): FrameInfo;

/**
 * The content size of a whole .zlt stream, every frame of it, also those
 * written without their size: from the blocks' prefixes and headers,
 * without decoding. Damaged structure is refused with a ZeltraError; the
 * checksums, which need the content, are not checked.
 */
export function contentSize(data: Bytes): number;

/**
 * Where a range's bytes come from: a Blob (a File), read through slices, or
 * the URL of a .zlt file on a server that answers HTTP range requests
 * (206, with Content-Range; from another origin, the server must expose
 * Content-Range to the page).
 */
export type RangeSource = Blob | string | URL;

export interface RangeOptions extends DecompressOptions {
  /** What each fetch() of a URL is given beside its Range header: credentials, headers, a signal. */
  fetchOptions?: RequestInit;
}

/**
 * Where the blocks of a whole .zlt stream lie, for reading ranges of its
 * content: made by openIndex.
 */
export class ZeltraIndex {
  private constructor();
  /** The content bytes of all frames. */
  readonly contentSize: number;
  /** The blocks of all frames. */
  readonly blocks: number;
  /** The bytes of the seek table the index comes from; 0 when it comes from a walk over the blocks. */
  readonly tableSize: number;
  /** The blocks that reads have decoded so far. */
  readonly blocksDecoded: number;
  /** The bytes read from the source so far, the index's own among them. */
  readonly bytesRead: number;
  /**
   * The content bytes [start, end), fewer when the content ends first:
   * the blocks that cover them read (a run of them in one request) and
   * decoded, each checked by its own checksum (a frame's XXH64 needs the
   * whole frame; a compact frame's content is checked by it before it is
   * returned). Blocks of frames made with a dictionary decode with the
   * options' dictionary; without it, or with another, the read is refused
   * before it returns anything (codes "dictionary_needed",
   * "dictionary_mismatch"). A block that is not where the table says sends
   * the index to a walk over the stream, and the read is made again.
   */
  read(start: number, end: number): Promise<Uint8Array>;
}

/**
 * Indexes a whole .zlt stream, compact frames included: from its seek
 * table when it ends with one that is sound (two reads: the footer, then
 * the table; a frame's header, which names its dictionary, is read by a
 * read that needs it), else by walking its headers and block
 * prefixes, reading each block's header and none of its payload. Damaged
 * structure is refused with a ZeltraError.
 */
export function openIndex(source: RangeSource, options?: RangeOptions): Promise<ZeltraIndex>;

/** The content bytes [start, end) of a whole .zlt stream: openIndex(source), then read(start, end). */
export function readRange(source: RangeSource, start: number, end: number, options?: RangeOptions): Promise<Uint8Array>;
