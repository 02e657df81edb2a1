/** Thrown for input that is not what it claims to be, with the reason. */
export class ZeltraError extends Error {
  name: "ZeltraError";
}

/**
 * Decodes a .zlt stream: every frame in it, back to back, with each block's
 * size and checksum and each frame's content size and XXH64 checked.
 */
export function decompress(data: Uint8Array): Uint8Array;

/**
 * A .zlt stream decoded as it arrives, one block's content per chunk:
 * `response.body.pipeThrough(new DecompressStream())`. It holds at most one
 * block's payload and content beside the input chunk in hand. A fault
 * errors the stream with a ZeltraError.
 */
export class DecompressStream extends TransformStream<Uint8Array, Uint8Array> {
  constructor();
}

/** Decodes one ZELTRA block, checking it against its own length and size. */
export function decompressBlock(block: Uint8Array): Uint8Array;

/** The uncompressed size a ZELTRA block's header gives. */
export function blockUncompressedSize(block: Uint8Array): number;
