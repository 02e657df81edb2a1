// zeltra-wasm: decodes .zlt streams and ZELTRA blocks with the library's
// bounded decoder and frame parser, compiled to WebAssembly; no input can
// make it read or write outside its buffers.
import { ModuleMemory, ZeltraError, checkBytes, instantiate } from "./module_memory.js";

export { ZeltraError };

const instance = await instantiate(new URL("./zeltra_decode.wasm", import.meta.url));
const {
  zeltra_decompress_bounded, zeltra_get_uncompressed_size, read: readStream, accept: acceptBlock,
  decode: decodeBlock, finish: finishStream, fault_text: faultText,
} = instance.exports;
instance.exports.start();
const memory = new ModuleMemory(instance);

const BLOCK_HEADER_SIZE = 10;

// The size of the block at `at` in the module's memory, which holds `length`
// bytes of it.
function headerSize(at, length) {
  const size = length < BLOCK_HEADER_SIZE ? 0 : zeltra_get_uncompressed_size(at) >>> 0;
  if (size === 0) throw new ZeltraError("not a zeltra block");
  return size;
}

export function blockUncompressedSize(block) {
  checkBytes(block, "block");
  const at = memory.reserve(BLOCK_HEADER_SIZE);
  memory.write(at, block.subarray(0, BLOCK_HEADER_SIZE));
  return headerSize(at, block.length);
}

export function decompressBlock(block) {
  const size = blockUncompressedSize(block);
  const at = memory.reserve(block.length + size);
  memory.write(at, block);
  const output = at + block.length;
  if (zeltra_decompress_bounded(at, block.length, output, size) >>> 0 !== size) {
    throw new ZeltraError("damaged block");
  }
  return memory.read(output, size);
}

// The values of frame/'s FrameParser::Step (readStream's results) and
// Fault that the reader acts on; the fault tests see any change to them.
const STEP_BLOCK = 2;
const STEP_PAYLOAD = 3;
const STEP_FAULT = 5;
const FAULT_DAMAGED_BLOCK = 7;

// The module's memory during a call: a stream's state, then the input (at
// most SLICE bytes of it at a time), a block's payload and its content.
const SLICE = 1 << 20;
const STATE_SIZE = instance.exports.stream_size();
const INPUT = memory.base + STATE_SIZE;
const report = instance.exports.report();
const fresh = (() => {
  memory.reserve(STATE_SIZE);
  instance.exports.init(memory.base);
  return memory.read(memory.base, STATE_SIZE);
})();

// The report of the last call: used, stored_size, payload_left, content,
// content_size, fault, block_number.
function reported() {
  return new Uint32Array(memory.memory.buffer, report, 7);
}

function faultError() {
  const [, , , , , fault, block] = reported();
  const text = memory.view(faultText(fault), 64);
  const message = String.fromCharCode(...text.subarray(0, text.indexOf(0)));
  return new ZeltraError(fault === FAULT_DAMAGED_BLOCK ? `${message} ${block}` : message);
}

// Follows a .zlt stream given in pieces, handing each block's content to
// emit as it decodes. Between calls it keeps the stream's state and the
// part of a payload that has come; after a fault it throws that again.
class FrameReader {
  state = fresh.slice();
  payload = null; // the current block's payload, when it spans pieces
  filled = 0;
  error = null;

  push(bytes, emit) {
    this.guard(() => {
      for (let at = 0; at < bytes.length; at += SLICE) this.slice(bytes.subarray(at, at + SLICE), emit);
    });
  }

  end() {
    this.guard(() => {
      memory.write(memory.reserve(STATE_SIZE), this.state);
      if (finishStream(memory.base) !== 0) throw faultError();
    });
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

  slice(bytes, emit) {
    memory.reserve(STATE_SIZE + bytes.length);
    memory.write(memory.base, this.state);
    memory.write(INPUT, bytes);
    for (let at = 0; at < bytes.length;) {
      const step = readStream(memory.base, INPUT + at, bytes.length - at);
      if (step === STEP_FAULT) throw faultError();
      const [used, storedSize, payloadLeft] = reported();
      if (step === STEP_BLOCK) {
        this.payload = null;
        this.filled = 0;
      } else if (step === STEP_PAYLOAD) {
        if (this.filled === 0 && payloadLeft === 0) {
          // The whole payload is in this slice: decoded where it lies.
          this.block(INPUT + at, bytes.length, emit);
        } else {
          this.payload ??= new Uint8Array(storedSize);
          this.payload.set(bytes.subarray(at, at + used), this.filled);
          this.filled += used;
          if (payloadLeft === 0) {
            const payload = STATE_SIZE + bytes.length;
            memory.reserve(payload + storedSize);
            memory.write(memory.base + payload, this.payload);
            this.block(memory.base + payload, payload + storedSize - STATE_SIZE, emit);
            this.payload = null;
          }
        }
      }
      at += used;
    }
    this.state = memory.read(memory.base, STATE_SIZE);
  }

  // Decodes the block whose payload is at `payload`, into room after the
  // `taken` bytes that follow INPUT.
  block(payload, taken, emit) {
    if (acceptBlock(memory.base, payload) !== 0) throw faultError();
    const output = INPUT + taken;
    memory.reserve(output - memory.base + reported()[4]);
    if (decodeBlock(memory.base, payload, output) !== 0) throw faultError();
    const [, , , content, contentSize] = reported();
    emit(memory.read(content, contentSize));
  }
}

function concatenate(chunks) {
  const whole = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.length;
  }
  return whole;
}

export function decompress(data) {
  checkBytes(data, "data");
  const reader = new FrameReader();
  const chunks = [];
  reader.push(data, (content) => chunks.push(content));
  reader.end();
  return concatenate(chunks);
}

// A TransformStream from a .zlt stream to its content, a block at a time:
// response.body.pipeThrough(new DecompressStream()). It holds at most one
// block's payload and content beside the input in hand.
export class DecompressStream extends TransformStream {
  constructor() {
    const reader = new FrameReader();
    super({
      transform(chunk, controller) {
        checkBytes(chunk, "chunk");
        reader.push(chunk, (content) => controller.enqueue(content));
      },
      flush() {
        reader.end();
      },
    });
  }
}
