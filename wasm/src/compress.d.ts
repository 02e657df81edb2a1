export interface CompressOptions {
  /** 1 (fastest) to 12 (smallest); 6 by default. */
  level?: number;
}

/**
 * Compresses data into a .zlt frame (blocks of 1 MiB, the content size in
 * its header): the bytes the native library, and the zeltra tool for a
 * file, write at that level. `decompress` gives data back.
 */
export function compress(data: Uint8Array, options?: CompressOptions): Uint8Array;

/**
 * Compresses data into one ZELTRA block, the bytes the native library makes
 * at that level. Throws a ZeltraError for data that cannot be made smaller.
 */
export function compressBlock(data: Uint8Array, options?: CompressOptions): Uint8Array;
