export interface CompressOptions {
  /** 1 (fastest) to 12 (smallest); 6 by default. */
  level?: number;
}

/**
 * Compresses data into one ZELTRA block, the bytes the native library makes
 * at that level. Throws a ZeltraError for data that cannot be made smaller.
 */
export function compressBlock(data: Uint8Array, options?: CompressOptions): Uint8Array;
