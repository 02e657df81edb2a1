/** Bytes as every function takes them: an ArrayBuffer or any view of one. */
export type Bytes = ArrayBufferLike | ArrayBufferView;

export interface CompressOptions {
  /** 1 (fastest) to 12 (smallest); 6 by default. */
  level?: number;
}

/**
 * Loads the compressing module. In Node it loads on first use and this is
 * not needed; in a browser await it once before the first call.
 */
export function init(): Promise<void>;

/**
 * Compresses data into a .zlt frame (blocks of 1 MiB, the content size in
 * its header): the bytes the native library, and the zeltra tool for a
 * file, write at that level. `decompress` gives data back.
 */
export function compress(data: Bytes, options?: CompressOptions): Uint8Array;

/**
 * Compresses data into one ZELTRA block, the bytes the native library makes
 * at that level. Throws a ZeltraError for data that cannot be made smaller.
 */
export function compressBlock(data: Bytes, options?: CompressOptions): Uint8Array;
