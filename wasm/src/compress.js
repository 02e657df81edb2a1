// zeltra-wasm/compress: the library's compressor in a module of its own, so
// that a page that only decodes never downloads it. Its frames and blocks
// are the bytes the native library makes.
import { lazyModule } from "./load.js";
import { ModuleMemory, concatenate, fault, toBytes } from "./module_memory.js";

const compressor = lazyModule(() => new URL("../zeltra_compress.wasm", import.meta.url), (instance) => {
  instance.exports.start();
  return {
    exports: instance.exports,
    memory: new ModuleMemory(instance),
    hashSize: instance.exports.hash_size(),
  };
});

export const init = compressor.init;

const MIN_BLOCK_SIZE = 1 << 16;
const MAX_BLOCK_SIZE = 1 << 28;
const DEFAULT_BLOCK_SIZE = 1 << 20;

function levelOf(options) {
  const level = options?.level ?? 6;
  if (!Number.isInteger(level) || level < 1 || level > 12) {
    throw new RangeError(`level must be an integer from 1 to 12, not ${level}`);
  }
  return level;
}

function blockSizeOf(options) {
  const size = options?.blockSize ?? DEFAULT_BLOCK_SIZE;
  if (!Number.isInteger(size) || size < MIN_BLOCK_SIZE || size > MAX_BLOCK_SIZE) {
    throw new RangeError(`blockSize must be an integer from 65536 to 268435456, not ${size}`);
  }
  return size;
}

const outOfMemory = () => fault("out_of_memory", "out of memory");

// Runs work(...addresses, output) with the parts copied one after another
// into the module's memory and `room` bytes after them, freed on every path.
// Memory that runs out inside the module stops it with a trap.
function withBuffers({ exports: { malloc, free }, memory }, parts, room, work) {
  const start = room && malloc(parts.reduce((sum, part) => sum + part.length, room));
  try {
    if (!start) throw outOfMemory();
    const addresses = [];
    let at = start >>> 0;
    for (const part of parts) {
      memory.write(at, part);
      addresses.push(at);
      at += part.length;
    }
    return work(...addresses, at);
  } catch (error) {
    throw error instanceof WebAssembly.RuntimeError ? outOfMemory() : error;
  } finally {
    free(start);
  }
}

const NOTHING = new Uint8Array(0);

function dictionaryOf(options) {
  return options?.dictionary === undefined ? NOTHING : toBytes(options.dictionary, "dictionary");
}

// A .zlt frame of data: the bytes the native library (and the zeltra tool,
// for a file) writes at that level and block size, with the content size;
// decompress gives data back. options.dictionary, bytes that the decoding
// side holds too, is a dictionary that every block may copy from: decompress
// then needs the same one.
export function compress(data, options) {
  const bytes = toBytes(data, "data");
  const level = levelOf(options);
  const blockSize = blockSizeOf(options);
  const dictionary = dictionaryOf(options);
  const wasm = compressor.get();
  const { frame_bound: frameBound, frame_compress: frameCompress } = wasm.exports;
  return withBuffers(wasm, [bytes, dictionary], frameBound(bytes.length, blockSize), (input, dict, output) =>
    wasm.memory.read(output,
      frameCompress(input, bytes.length, output, level, blockSize, dict, dictionary.length) >>> 0));
}

// One ZELTRA block of data, as the native library's compress_level makes it.
export function compressBlock(data, options) {
  const bytes = toBytes(data, "data");
  const level = levelOf(options);
  const wasm = compressor.get();
  const { zeltra_compress_level: compressLevel, zeltra_get_needed_buffer_size: neededSize } = wasm.exports;
  return withBuffers(wasm, [bytes], neededSize(bytes.length), (input, output) => {
    const length = compressLevel(input, bytes.length, output, level) >>> 0;
    if (length === 0) throw fault("output_too_small", "the data cannot be made smaller");
    return wasm.memory.read(output, length);
  });
}

const MIN_DICTIONARY_SIZE = 256;
const MAX_DICTIONARY_SIZE = 1 << 28;
const DEFAULT_DICTIONARY_SIZE = 1 << 16;

// A dictionary for small data like the samples (an array of Bytes, one
// sample each), as the native library's trainer makes it: at most maxSize
// bytes, the same for the same samples.
export function trainDictionary(samples, options) {
  if (!Array.isArray(samples)) throw new TypeError("samples must be an array of ArrayBuffers or views");
  const parts = samples.map((sample, i) => toBytes(sample, `samples[${i}]`));
  const maxSize = options?.maxSize ?? DEFAULT_DICTIONARY_SIZE;
  if (!Number.isInteger(maxSize) || maxSize < MIN_DICTIONARY_SIZE || maxSize > MAX_DICTIONARY_SIZE) {
    throw new RangeError(`maxSize must be an integer from 256 to 268435456, not ${maxSize}`);
  }
  if (parts.length < 2) throw new RangeError(`training needs at least 2 samples, not ${parts.length}`);
  // The sizes first, where the allocation's alignment suits 32-bit numbers.
  const sizes = new Uint8Array(Uint32Array.from(parts, (part) => part.length).buffer);
  const wasm = compressor.get();
  return withBuffers(wasm, [sizes, ...parts], maxSize, (sizesAt, ...rest) => {
    const output = rest.pop();
    const samplesAt = rest.length > 0 ? rest[0] : output;
    const size = wasm.exports.zeltra_train_dictionary(output, maxSize, samplesAt, sizesAt, parts.length) >>> 0;
    if (size === 0) throw fault("invalid_argument", "cannot train a dictionary: the samples share nothing (or memory ran out)");
    return wasm.memory.read(output, size);
  });
}

// frame_step's flags.
const START_FRAME = 1;
const END_FRAME = 2;

// A block is gathered in a buffer that grows with the content that has
// come, from this size up to the block size.
const FIRST_GATHER = 1 << 16;

// Writes .zlt frames from content given in pieces, handing each piece of
// the stream to emit as it is made: the header as a frame starts, each
// block once it is full, the last block and the trailer at a flush or the
// end. The bytes are those of the zeltra tool from a pipe, whatever the
// pieces. A flush ends the frame, and the content after it starts the
// next; the module keeps nothing between calls, so any number of writers
// share it. After a fault it throws that again until reset().
class FrameWriter {
  hash = null; // the frame's XXH64 state between steps
  block = null; // the content of the block being filled
  filled = 0;
  frameOpen = false; // a header written, its trailer not yet
  written = false; // a frame started since the start, the last end or reset
  error = null;

  constructor(options) {
    this.level = levelOf(options);
    this.blockSize = blockSizeOf(options);
    this.dictionary = dictionaryOf(options);
  }

  push(bytes, emit) {
    this.guard(() => {
      if (bytes.length === 0) return;
      if (!this.frameOpen) {
        emit(this.step(NOTHING, START_FRAME));
        this.frameOpen = this.written = true;
      }
      let at = 0;
      if (this.filled > 0) {
        at = Math.min(this.blockSize - this.filled, bytes.length);
        this.gather(bytes.subarray(0, at));
        if (this.filled === this.blockSize) {
          emit(this.step(this.block, 0));
          this.filled = 0;
        }
      }
      // Whole blocks of the piece go to the module as they are.
      for (; bytes.length - at >= this.blockSize; at += this.blockSize) {
        emit(this.step(bytes.subarray(at, at + this.blockSize), 0));
      }
      if (at < bytes.length) this.gather(bytes.subarray(at));
    });
  }

  flush(emit) {
    this.guard(() => {
      if (!this.frameOpen) return;
      emit(this.step(this.block?.subarray(0, this.filled) ?? NOTHING, END_FRAME));
      this.filled = 0;
      this.frameOpen = false;
    });
  }

  // Ends the frame; a stream with no frame yet gets an empty one, so that
  // what was written is a .zlt stream. What comes next starts a new one.
  end(emit) {
    this.flush(emit);
    this.guard(() => {
      if (!this.written) emit(this.step(NOTHING, START_FRAME | END_FRAME));
      this.written = false;
    });
  }

  reset() {
    this.filled = 0;
    this.frameOpen = this.written = false;
    this.error = null;
  }

  guard(work) {
    if (this.error) throw this.error;
    try {
      work();
    } catch (error) {
      this.error = error;
      throw error;
    }
  }

  gather(bytes) {
    const filled = this.filled + bytes.length;
    if (filled > (this.block?.length ?? 0)) {
      const grown = new Uint8Array(Math.min(this.blockSize, Math.max(filled, 2 * (this.block?.length ?? 0), FIRST_GATHER)));
      if (this.block) grown.set(this.block.subarray(0, this.filled));
      this.block = grown;
    }
    this.block.set(bytes, this.filled);
    this.filled = filled;
  }

  step(content, flags) {
    const wasm = compressor.get();
    const { exports: { frame_bound: frameBound, frame_step: frameStep }, memory, hashSize } = wasm;
    this.hash ??= new Uint8Array(hashSize);
    const parts = [this.hash, content, this.dictionary];
    return withBuffers(wasm, parts, frameBound(content.length, this.blockSize), (hash, input, dict, output) => {
      const length = frameStep(hash, input, content.length, output, this.level, this.blockSize, flags, dict,
        this.dictionary.length) >>> 0;
      this.hash.set(memory.view(hash, hashSize));
      return memory.read(output, length);
    });
  }
}

// Runs a FrameWriter call, collecting what it emits into one array.
function collected(call) {
  const chunks = [];
  call((bytes) => chunks.push(bytes));
  return concatenate(chunks);
}

// Compresses content given in pieces into .zlt frames; every call returns
// the bytes it made ready (often none: a block is compressed once full).
export class Compressor {
  #writer;

  constructor(options) {
    this.#writer = new FrameWriter(options);
  }

  push(chunk) {
    const bytes = toBytes(chunk, "chunk");
    return collected((emit) => this.#writer.push(bytes, emit));
  }

  flush() {
    return collected((emit) => this.#writer.flush(emit));
  }

  end() {
    return collected((emit) => this.#writer.end(emit));
  }

  reset() {
    this.#writer.reset();
  }
}

// The flushes asked of a CompressStream, in order, each done once the
// chunks written to the stream before it was asked have been transformed:
// the writable side's size() counts every chunk as it is written, before
// its transform.
class FlushQueue {
  written = 0;
  transformed = 0;
  waiting = []; // { after: chunks written before, resolve, reject }
  controller = null;
  error = null;
  closed = false;

  constructor(writer) {
    this.writer = writer;
  }

  ask() {
    if (this.error) return Promise.reject(this.error);
    if (this.closed) return Promise.reject(new TypeError("the stream is closed"));
    return new Promise((resolve, reject) => {
      this.waiting.push({ after: this.written, resolve, reject });
      try {
        this.run();
      } catch (error) {
        this.fail(error);
        this.controller.error(error);
      }
    });
  }

  chunkTransformed() {
    this.transformed++;
    this.run();
  }

  // Does the flushes that are due; a fault rejects the one that met it and
  // is thrown.
  run() {
    while (this.waiting.length > 0 && this.waiting[0].after <= this.transformed) {
      const { resolve, reject } = this.waiting.shift();
      try {
        this.writer.flush((bytes) => this.controller.enqueue(bytes));
      } catch (error) {
        reject(error);
        throw error;
      }
      resolve();
    }
  }

  fail(error) {
    this.error ??= error;
    for (const { reject } of this.waiting.splice(0)) reject(error);
  }
}

// A TransformStream from content to a .zlt stream, like the platform's
// CompressionStream: readable.pipeThrough(new CompressStream()). Closing
// its writable side ends the stream; flush() ends the frame after the
// chunks written so far. It loads the module itself before the first chunk.
export class CompressStream extends TransformStream {
  #flushes;

  constructor(options) {
    const writer = new FrameWriter(options);
    const flushes = new FlushQueue(writer);
    // A fault errors the stream, and with it the flushes waiting.
    const guard = (work) => {
      try {
        work();
      } catch (error) {
        flushes.fail(error);
        throw error;
      }
    };
    super({
      start(controller) {
        flushes.controller = controller;
        return compressor.init();
      },
      transform(chunk, controller) {
        guard(() => {
          writer.push(toBytes(chunk, "chunk"), (bytes) => controller.enqueue(bytes));
          flushes.chunkTransformed();
        });
      },
      flush(controller) {
        guard(() => {
          writer.end((bytes) => controller.enqueue(bytes));
          flushes.closed = true;
        });
      },
      cancel: (reason) => flushes.fail(reason),
    }, {
      highWaterMark: 1,
      size() {
        flushes.written++;
        return 1;
      },
    });
    this.#flushes = flushes;
  }

  // Ends the frame after the chunks written to the stream so far, so that
  // the bytes read from it up to then decode to all of them; resolves once
  // those bytes are on the readable side. The next chunk starts a new frame.
  flush() {
    return this.#flushes.ask();
  }
}
