// What both modules share: the error type, the inputs they take, access to
// a module's memory and the limit on it.

// code is "ZELTRA_ERROR_" and the fault's name in upper case, the name of
// the frame library's error code for it: stable, where the message may be
// reworded.
export class ZeltraError extends Error {
  constructor(message, code) {
    super(message);
    this.name = "ZeltraError";
    this.code = code;
  }
}

// A ZeltraError for the fault of that name ("damaged_block").
export const fault = (name, message) => new ZeltraError(message, `ZELTRA_ERROR_${name.toUpperCase()}`);

const ARRAY_BUFFER = /^\[object (Shared)?ArrayBuffer\]$/;

// The bytes of an ArrayBuffer (or SharedArrayBuffer) or of any view of one
// (a Uint8Array, a Node Buffer, another typed array, a DataView), not copied.
// The tag is tested rather than instanceof, so that buffers from another
// realm (an iframe, a worker's transfer, node:vm) are taken too.
export function toBytes(data, name) {
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  if (ARRAY_BUFFER.test(Object.prototype.toString.call(data))) return new Uint8Array(data);
  throw new TypeError(`${name} must be an ArrayBuffer or a view of one, such as a Uint8Array`);
}

// The chunks one after another, in one array (the chunk itself when alone).
export function concatenate(chunks) {
  if (chunks.length === 1) return chunks[0];
  const whole = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.length;
  }
  return whole;
}

const MiB = 1 << 20;

// The module's memory a decoding call may grow to unless it is given
// maxMemory: a block of up to 127 MiB, with its payload, fits (every file
// the zeltra tool writes with its default 1 MiB blocks, by far). Lower than
// the tool's 1 GiB, as a module's memory never shrinks: what one call takes
// stays with the page until it closes.
export const DEFAULT_MAX_MEMORY = 256 * MiB;

export function maxMemoryOf(options) {
  const limit = options?.maxMemory ?? DEFAULT_MAX_MEMORY;
  if (typeof limit !== "number" || !(limit >= 0)) {
    throw new RangeError(`maxMemory must be a number of bytes, not ${limit}`);
  }
  return limit;
}

const mebibytes = (bytes) => `${Number((bytes / MiB).toFixed(1))} MiB`;

// The module's memory: grown on demand, viewed afresh after every growth
// (which detaches the old views).
export class ModuleMemory {
  constructor(instance) {
    this.memory = instance.exports.memory;
    this.base = instance.exports.__heap_base.value;
  }

  get size() {
    return this.memory.buffer.byteLength;
  }

  // Refuses, for `what` ("block 3"), to take [base, base + length) when
  // that ends past limit bytes of memory, whether the memory would have to
  // grow or not: a call's outcome does not depend on what calls before it
  // took.
  check(length, limit, what) {
    const end = this.base + length;
    if (end > limit) {
      throw fault("memory_limit", `${what} needs ${mebibytes(end)} of memory, more than maxMemory allows (${mebibytes(limit)})`);
    }
  }

  // Makes [base, base + length) addressable, within limit; returns base.
  reserve(length, limit = Infinity, what = "") {
    this.check(length, limit, what);
    const missing = this.base + length - this.size;
    if (missing > 0) {
      try {
        this.memory.grow(Math.ceil(missing / 65536));
      } catch {
        throw fault("out_of_memory", "out of memory");
      }
    }
    return this.base;
  }

  view(offset, length) {
    return new Uint8Array(this.memory.buffer, offset, length);
  }

  write(offset, bytes) {
    this.view(offset, bytes.length).set(bytes);
  }

  // A copy of the bytes, which stays valid when the memory grows.
  read(offset, length) {
    return this.view(offset, length).slice();
  }
}
