// zeltra-wasm: decodes .zlt streams and ZELTRA blocks with the library's
// bounded decoder and frame parser, compiled to WebAssembly; no input can
// make it read or write outside its buffers, nor take memory for more than
// its bytes have shown that they hold.
import { lazyModule } from "./load.js";
import { ModuleMemory, ZeltraError, concatenate, fault, maxMemoryOf, toBytes } from "./module_memory.js";

export { ZeltraError };

const BLOCK_HEADER_SIZE = 10;

// The module's memory during a call: a stream's state, then the input (at
// most SLICE bytes of it at a time), a block's payload and its content.
const SLICE = 1 << 20;

// The modules sit in dist/, beside the folders of the builds for browsers
// and for Node.
const decoder = lazyModule(() => new URL("../zeltra_decode.wasm", import.meta.url), (instance) => {
  const { exports } = instance;
  exports.start();
  const memory = new ModuleMemory(instance);
  const stateSize = exports.stream_size();
  memory.reserve(stateSize);
  exports.init(memory.base);
  return {
    exports,
    memory,
    stateSize,
    input: memory.base + stateSize,
    report: exports.report(),
    fresh: memory.read(memory.base, stateSize),
  };
});

export const init = decoder.init;

function headerSize({ memory, exports }, block) {
  const at = memory.reserve(BLOCK_HEADER_SIZE);
  memory.write(at, block.subarray(0, BLOCK_HEADER_SIZE));
  const size = block.length < BLOCK_HEADER_SIZE ? 0 : exports.zeltra_get_uncompressed_size(at) >>> 0;
  // As the frame layer takes a compressed block whose header is not one.
  if (size === 0) throw fault("damaged_block", "not a zeltra block");
  return size;
}

export function blockUncompressedSize(block) {
  return headerSize(decoder.get(), toBytes(block, "block"));
}

export function decompressBlock(block, options) {
  const bytes = toBytes(block, "block");
  const limit = maxMemoryOf(options);
  const wasm = decoder.get();
  const { memory, exports } = wasm;
  const size = headerSize(wasm, bytes);
  const at = memory.reserve(bytes.length, limit, "the block");
  memory.write(at, bytes);
  const output = at + bytes.length;
  const end = output + size;
  // More memory only for a content that the tokens have shown they make.
  if (end > Math.min(memory.size, limit) && !exports.walk(at, bytes.length)) throw fault("damaged_block", "damaged block");
  memory.reserve(end - memory.base, limit, "the block");
  if (exports.zeltra_decompress_bounded(at, bytes.length, output, size) >>> 0 !== size) {
    throw fault("damaged_block", "damaged block");
  }
  return memory.read(output, size);
}

// The values of frame/'s FrameParser::Step (read's results) that the reader
// acts on.
const STEP_BLOCK = 2;
const STEP_PAYLOAD = 3;
const STEP_FAULT = 5;

// frame/'s Fault values by name, in the order of the enum, each the name of
// an error code (ZeltraError's code); the fault tests see any change.
const FAULTS = ["none", "not_a_frame", "trailing_data", "unsupported_version", "unknown_flags", "invalid_block_size",
  "block_size_above_limit", "damaged_block", "content_size_mismatch", "checksum_mismatch", "unexpected_end",
  "invalid_argument", "output_too_small", "input_after_end", "out_of_memory", "system_error", "memory_limit"];

// The report of the module's last call: used, stored_size, payload_left,
// content, content_size, output_size, fault, block_number.
function reported({ memory, report }) {
  return new Uint32Array(memory.memory.buffer, report, 8);
}

function faultError(wasm) {
  const [, , , , , , number, block] = reported(wasm);
  const text = wasm.memory.view(wasm.exports.fault_text(number), 64);
  const message = String.fromCharCode(...text.subarray(0, text.indexOf(0)));
  const name = FAULTS[number];
  return fault(name, name === "damaged_block" ? `${message} ${block}` : message);
}

// A payload that spans pieces of input is gathered in a buffer that grows
// with the bytes that have come, from this size up to the payload's.
const FIRST_GATHER = 1 << 16;

// Follows a .zlt stream given in pieces, handing each block's content to
// emit as it decodes, within limit bytes of the module's memory. Between
// calls it keeps the stream's state and the part of a payload that has
// come; after a fault it throws that again.
class FrameReader {
  state = null;
  blocks = 0; // counted from 1 over the stream, as the module counts them
  payload = null; // the part of the current block's payload that has come, when it spans pieces
  filled = 0;
  error = null;

  constructor(limit) {
    this.limit = limit;
  }

  push(bytes, emit) {
    this.guard((wasm) => {
      for (let at = 0; at < bytes.length; at += SLICE) this.slice(wasm, bytes.subarray(at, at + SLICE), emit);
    });
  }

  end() {
    this.guard((wasm) => {
      const { memory, exports, stateSize } = wasm;
      memory.write(memory.reserve(stateSize), this.state);
      if (exports.finish(memory.base) !== 0) throw faultError(wasm);
    });
  }

  guard(work) {
    if (this.error) throw this.error;
    try {
      const wasm = decoder.get();
      this.state ??= wasm.fresh.slice();
      work(wasm);
    } catch (error) {
      this.error = error;
      throw error;
    }
  }

  slice(wasm, bytes, emit) {
    const { memory, exports, stateSize, input } = wasm;
    memory.reserve(stateSize + bytes.length, this.limit, "the input");
    memory.write(memory.base, this.state);
    memory.write(input, bytes);
    for (let at = 0; at < bytes.length;) {
      const step = exports.read(memory.base, input + at, bytes.length - at);
      if (step === STEP_FAULT) throw faultError(wasm);
      const [used, storedSize, payloadLeft] = reported(wasm);
      if (step === STEP_BLOCK) {
        this.blocks++;
        this.payload = null;
        this.filled = 0;
      } else if (step === STEP_PAYLOAD) {
        if (this.filled === 0 && payloadLeft === 0) {
          // The whole payload is in this slice: decoded where it lies.
          this.block(wasm, input + at, bytes.length, emit);
        } else {
          this.gather(wasm, bytes.subarray(at, at + used), storedSize);
          if (payloadLeft === 0) {
            const payload = stateSize + bytes.length;
            memory.reserve(payload + storedSize, this.limit, `block ${this.blocks}`);
            memory.write(memory.base + payload, this.payload);
            this.block(wasm, memory.base + payload, payload + storedSize - stateSize, emit);
            this.payload = null;
          }
        }
      }
      at += used;
    }
    this.state = memory.read(memory.base, stateSize);
  }

  gather({ memory, stateSize }, bytes, storedSize) {
    const filled = this.filled + bytes.length;
    memory.check(stateSize + filled, this.limit, `block ${this.blocks}`);
    if (filled > (this.payload?.length ?? 0)) {
      const grown = new Uint8Array(Math.min(storedSize, Math.max(filled, 2 * (this.payload?.length ?? 0), FIRST_GATHER)));
      if (this.payload) grown.set(this.payload.subarray(0, this.filled));
      this.payload = grown;
    }
    this.payload.set(bytes, this.filled);
    this.filled = filled;
  }

  // Decodes the block whose payload is at `payload`, into room after the
  // `taken` bytes that follow the input's start.
  block(wasm, payload, taken, emit) {
    const { memory, exports, input } = wasm;
    const output = input + taken;
    const room = Math.max(0, Math.min(memory.size, this.limit) - output);
    if (exports.accept(memory.base, payload, room) !== 0) throw faultError(wasm);
    const [, , , , contentSize, outputSize] = reported(wasm);
    memory.reserve(output + outputSize - memory.base, this.limit, `block ${this.blocks}`);
    if (exports.decode(memory.base, payload, output) !== 0) throw faultError(wasm);
    emit(memory.read(reported(wasm)[3], contentSize));
  }
}

export function decompress(data, options) {
  const bytes = toBytes(data, "data");
  const reader = new FrameReader(maxMemoryOf(options));
  const chunks = [];
  reader.push(bytes, (content) => chunks.push(content));
  reader.end();
  return concatenate(chunks);
}

// A TransformStream from a .zlt stream to its content, a block at a time:
// response.body.pipeThrough(new DecompressStream()). It holds at most one
// block's payload and content beside the input in hand, and loads the
// module itself before the first chunk.
export class DecompressStream extends TransformStream {
  constructor(options) {
    const reader = new FrameReader(maxMemoryOf(options));
    super({
      start: () => decoder.init(),
      transform(chunk, controller) {
        reader.push(toBytes(chunk, "chunk"), (content) => controller.enqueue(content));
      },
      flush() {
        reader.end();
      },
    });
  }
}

// What a query returns for a fault.
const QUERY_FAULT = 0xFFFFFFFF;
// What frame_header returns for a skippable frame.
const QUERY_SKIPPABLE = 1;

const MAX_HEADER_SIZE = 18;

// The header of the frame that data starts with: its version, its block
// size, the content size it gives (undefined for a frame written without
// it, from a pipe) and its own length.
export function frameInfo(data) {
  const bytes = toBytes(data, "data");
  const wasm = decoder.get();
  const { memory, exports } = wasm;
  // Skippable frames before the frame are passed over by their lengths.
  for (let at = 0; ;) {
    const header = bytes.subarray(at, at + MAX_HEADER_SIZE);
    memory.write(memory.reserve(header.length), header);
    const found = exports.frame_header(memory.base, header.length, bytes.length - at, at > 0 ? 1 : 0) >>> 0;
    if (found === QUERY_FAULT) throw faultError(wasm);
    const fields = new DataView(memory.memory.buffer, exports.header_fields(), 32);
    if (found === QUERY_SKIPPABLE) {
      at += Number(fields.getBigUint64(24, true));
      continue;
    }
    return {
      version: bytes[at + 4],
      blockSize: fields.getUint32(0, true),
      contentSize: fields.getUint32(4, true) ? Number(fields.getBigUint64(16, true)) : undefined,
      headerSize: fields.getUint32(8, true),
    };
  }
}

// The stream is walked through the module a window at a time; the payload
// past a block's header is passed over without being copied.
const SURVEY_WINDOW = 1 << 14;

// The content size of a whole .zlt stream, every frame of it, also those
// written without their size, from the blocks' prefixes and headers,
// without decoding. The structure is checked as decompress checks it; the
// checksums, which need the content, are not.
export function contentSize(data) {
  const bytes = toBytes(data, "data");
  const wasm = decoder.get();
  const { memory, exports } = wasm;
  const state = memory.base;
  const window = state + exports.survey_size();
  memory.reserve(window - state + SURVEY_WINDOW);
  exports.survey_init(state);
  for (let at = 0; at < bytes.length;) {
    const piece = bytes.subarray(at, at + SURVEY_WINDOW);
    memory.write(window, piece);
    const passable = exports.survey(state, window, piece.length) >>> 0;
    if (passable === QUERY_FAULT) throw faultError(wasm);
    at += piece.length;
    const passed = Math.min(passable, bytes.length - at);
    if (passed > 0 && exports.survey_pass(state, passed) >>> 0 === QUERY_FAULT) throw faultError(wasm);
    at += passed;
  }
  if (exports.survey_end(state) >>> 0 === QUERY_FAULT) throw faultError(wasm);
  return Number(exports.survey_content(state));
}
