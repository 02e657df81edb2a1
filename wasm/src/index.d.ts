/** Thrown for input that is not what it claims to be, with the reason. */
export class ZeltraError extends Error {
  name: "ZeltraError";
}

/** The uncompressed size a ZELTRA block's header gives. */
export function blockUncompressedSize(block: Uint8Array): number;

/** Decodes one ZELTRA block, checking it against its own length and size. */
export function decompressBlock(block: Uint8Array): Uint8Array;
