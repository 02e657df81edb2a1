// zeltra-wasm: decodes .zlt streams and ZELTRA blocks with the library's
// bounded decoder and frame parser, compiled to WebAssembly; no input can
// make it read or write outside its buffers, nor take memory for more than
// its bytes have shown that they hold.
import { lazyModule } from "./load.js";
import { ModuleMemory, ZeltraError, concatenate, fault, maxMemoryOf, toBytes } from "./module_memory.js";

export { ZeltraError };

const BLOCK_HEADER_SIZE = 10;

// The module's memory during a call: a stream's state, its dictionary when
// it has one, then the input (at most SLICE bytes of it at a time), a
// block's payload and its content.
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
  return decodeBlock(toBytes(block, "block"), maxMemoryOf(options), NO_DICTIONARY);
}

// A block's content, decoded with the dictionary's bytes (none when empty),
// which lie before the block in the module's memory.
function decodeBlock(bytes, limit, dictionary) {
  const wasm = decoder.get();
  const { memory, exports } = wasm;
  const size = headerSize(wasm, bytes);
  const dict = memory.reserve(dictionary.length + bytes.length, limit, "the block");
  memory.write(dict, dictionary);
  const at = dict + dictionary.length;
  memory.write(at, bytes);
  const output = at + bytes.length;
  const end = output + size;
  // More memory only for a content that the tokens have shown they make.
  if (end > Math.min(memory.size, limit) && !exports.walk(at, bytes.length, dictionary.length)) {
    throw fault("damaged_block", "damaged block");
  }
  memory.reserve(end - memory.base, limit, "the block");
  if (exports.zeltra_decompress_bounded_dict(at, bytes.length, output, size, dict, dictionary.length) >>> 0 !== size) {
    throw fault("damaged_block", "damaged block");
  }
  return memory.read(output, size);
}

// The values of frame/'s FrameParser::Step (read's results) that the reader
// acts on.
const STEP_HEADER = 1;
const STEP_BLOCK = 2;
const STEP_PAYLOAD = 3;
const STEP_FRAME_END = 4;
const STEP_FAULT = 5;

// frame/'s Fault values by name, in the order of the enum, each the name of
// an error code (ZeltraError's code); the fault tests see any change.
const FAULTS = ["none", "not_a_frame", "trailing_data", "unsupported_version", "unknown_flags", "invalid_block_size",
  "block_size_above_limit", "damaged_block", "content_size_mismatch", "checksum_mismatch", "unexpected_end",
  "invalid_argument", "output_too_small", "input_after_end", "out_of_memory", "system_error", "memory_limit",
  "dictionary_needed", "dictionary_mismatch"];

// The report of the module's last call: used, stored_size, payload_left,
// content, content_size, output_size, fault, block_number, headless, held.
function reported({ memory, report }) {
  return new Uint32Array(memory.memory.buffer, report, 10);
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

const NO_DICTIONARY = new Uint8Array(0);

function dictionaryOf(options) {
  return options?.dictionary === undefined ? NO_DICTIONARY : toBytes(options.dictionary, "dictionary");
}

// Follows a .zlt stream given in pieces, handing each block's content to
// emit as it decodes, within limit bytes of the module's memory, with the
// dictionary's bytes beside the stream's state for frames made with one.
// Between calls it keeps the stream's state and the part of a payload that
// has come; after a fault it throws that again.
class FrameReader {
  state = null;
  blocks = 0; // counted from 1 over the stream, as the module counts them
  payload = null; // the part of the current block's payload that has come, when it spans pieces
  filled = 0;
  held = null; // a compact frame's content, until its checksum has matched
  error = null;

  constructor(limit, dictionary) {
    this.limit = limit;
    this.dictionary = dictionary;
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
      this.state ??= this.fresh(wasm);
      work(wasm);
    } catch (error) {
      this.error = error;
      throw error;
    }
  }

  // A new stream's state, which holds where the dictionary lies.
  fresh(wasm) {
    const { memory, exports, stateSize } = wasm;
    if (this.dictionary.length === 0) return wasm.fresh.slice();
    memory.reserve(stateSize + this.dictionary.length, this.limit, "the dictionary");
    memory.write(memory.base, wasm.fresh);
    memory.write(memory.base + stateSize, this.dictionary);
    exports.use_dictionary(memory.base, memory.base + stateSize, this.dictionary.length);
    return memory.read(memory.base, stateSize);
  }

  slice(wasm, bytes, emit) {
    const { memory, exports, stateSize } = wasm;
    // The bytes before the input: the state and the dictionary.
    const front = stateSize + this.dictionary.length;
    const input = memory.base + front;
    memory.reserve(front + bytes.length, this.limit, "the input");
    memory.write(memory.base, this.state);
    if (this.dictionary.length !== 0) memory.write(memory.base + stateSize, this.dictionary);
    memory.write(input, bytes);
    for (let at = 0; at < bytes.length;) {
      const step = exports.read(memory.base, input + at, bytes.length - at);
      if (step === STEP_FAULT) throw faultError(wasm);
      const [used, storedSize, payloadLeft, , , , , , headless] = reported(wasm);
      if (step === STEP_BLOCK) {
        this.blocks++;
        this.payload = null;
        this.filled = 0;
      } else if (step === STEP_FRAME_END && this.held) {
        emit(this.held);
        this.held = null;
      } else if (step === STEP_PAYLOAD) {
        if (this.filled === 0 && payloadLeft === 0 && !headless) {
          // The whole payload is in this slice: decoded where it lies.
          this.block(wasm, input, input + at, bytes.length, emit);
        } else {
          this.gather(wasm, front, bytes.subarray(at, at + used), storedSize);
          if (payloadLeft === 0) {
            // A headless block's header goes before it.
            const payload = front + bytes.length + (headless ? BLOCK_HEADER_SIZE : 0);
            memory.reserve(payload + storedSize, this.limit, `block ${this.blocks}`);
            memory.write(memory.base + payload, this.payload);
            this.block(wasm, input, memory.base + payload, payload + storedSize - front, emit);
            this.payload = null;
          }
        }
      }
      at += used;
    }
    this.state = memory.read(memory.base, stateSize);
  }

  gather({ memory }, front, bytes, storedSize) {
    const filled = this.filled + bytes.length;
    memory.check(front + filled, this.limit, `block ${this.blocks}`);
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
  block(wasm, input, payload, taken, emit) {
    const { memory, exports } = wasm;
    const output = input + taken;
    const room = Math.max(0, Math.min(memory.size, this.limit) - output);
    if (exports.accept(memory.base, payload, room) !== 0) throw faultError(wasm);
    const [, , , , contentSize, outputSize] = reported(wasm);
    memory.reserve(output + outputSize - memory.base, this.limit, `block ${this.blocks}`);
    if (exports.decode(memory.base, payload, output) !== 0) throw faultError(wasm);
    const [, , , content, , , , , , held] = reported(wasm);
    const bytes = memory.read(content, contentSize);
    if (held) {
      this.held = bytes;
    } else {
      emit(bytes);
    }
  }
}

export function decompress(data, options) {
  const bytes = toBytes(data, "data");
  const reader = new FrameReader(maxMemoryOf(options), dictionaryOf(options));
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
    const reader = new FrameReader(maxMemoryOf(options), dictionaryOf(options));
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

const MAX_HEADER_SIZE = 22;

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

// Range reads. A source is read in pieces: a Blob (a File) through slices,
// or a URL through HTTP range requests. Each counts the bytes it has read.
class BlobSource {
  bytesRead = 0;

  constructor(blob) {
    this.blob = blob;
    this.size = blob.size;
  }

  async tail(length) {
    return this.read(Math.max(0, this.size - length), Math.min(length, this.size));
  }

  async read(offset, length) {
    const bytes = new Uint8Array(await this.blob.slice(offset, offset + length).arrayBuffer());
    this.bytesRead += bytes.length;
    if (bytes.length !== length) throw fault("system_error", "the Blob is shorter than its size");
    return bytes;
  }
}

class HttpSource {
  bytesRead = 0;
  size = 0;

  constructor(url, init) {
    this.url = url;
    this.init = init;
  }

  async request(range) {
    const headers = new Headers(this.init?.headers);
    headers.set("Range", `bytes=${range}`);
    const response = await fetch(this.url, { ...this.init, headers });
    if (response.status !== 206) {
      await response.body?.cancel();
      const reason = response.ok ? "does not answer range requests" : `answers HTTP ${response.status}`;
      throw fault("system_error", `${this.url} ${reason}`);
    }
    // "bytes first-last/size"
    const given = /^bytes (\d+)-(\d+)\/(\d+)$/.exec(response.headers.get("Content-Range") ?? "");
    if (!given) throw fault("system_error", `${this.url} answers a range request without a Content-Range`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    this.bytesRead += bytes.length;
    const [first, last, size] = given.slice(1).map(Number);
    if (bytes.length !== last - first + 1) throw fault("system_error", `${this.url} gives fewer bytes than its Content-Range`);
    return { bytes, first, size };
  }

  // The last length bytes (all of them when there are fewer), which also
  // tell the source's size.
  async tail(length) {
    const { bytes, size } = await this.request(`-${length}`);
    this.size = size;
    return bytes;
  }

  async read(offset, length) {
    const { bytes, first } = await this.request(`${offset}-${offset + length - 1}`);
    if (first !== offset || bytes.length !== length) throw fault("system_error", `${this.url} gives other bytes than those asked for`);
    return bytes;
  }
}

const SEEK_FOOTER_SIZE = 12;
const SEEK_HEADER_SIZE = 8;
const BLOCK_PREFIX_SIZE = 4;
const RAW_BLOCK_FLAG = 0x80000000;
// The values of FrameParser::Step that the walk acts on, beside STEP_BLOCK
// and STEP_FAULT.
const STEP_SKIPPABLE = 6;
// The bytes of the walk's report (range_index.cpp's WalkReport).
const WALK_REPORT_SIZE = 32;
// What ends a frame: its end mark and checksum.
const FRAME_END_SIZE = BLOCK_PREFIX_SIZE + 8;
// A walk reads the stream's fields this many bytes at a time from where
// the last block ends; a frame's fields and a block's header always fit.
const WALK_WINDOW = 1 << 10;
const WALK_FIELDS = 64;
// The blocks of a range are read in runs of at most this many bytes (or one
// block), one request each.
const RUN_BYTES = 8 << 20;

// The blocks of a stream from its seek table, or null when it has none
// that is sound: the footer, then the rest of the table, in one read each.
async function tableBlocks(source, limit) {
  const footer = await source.tail(SEEK_FOOTER_SIZE);
  if (footer.length < SEEK_FOOTER_SIZE) return null;
  const wasm = decoder.get();
  const { memory, exports } = wasm;
  memory.write(memory.reserve(SEEK_FOOTER_SIZE), footer);
  const start = exports.table_start(memory.base, source.size);
  if (start === 0) return null;
  // The table's bytes are real bytes of the source: memory for them is proven.
  const table = new Uint8Array(source.size - start);
  memory.check(table.length, limit, "the seek table");
  table.set(await source.read(start, table.length - SEEK_FOOTER_SIZE));
  table.set(footer, table.length - SEEK_FOOTER_SIZE);
  memory.write(memory.reserve(table.length, limit, "the seek table"), table);
  const count = exports.table_check(memory.base, table.length, start) >>> 0;
  if (count === QUERY_FAULT) return null;
  const blocks = new BlockList();
  const entries = new DataView(table.buffer, SEEK_HEADER_SIZE, count * 8);
  for (let i = 0, offset = 0; i < count; i++) {
    const stored = entries.getUint32(8 * i, true);
    const content = entries.getUint32(8 * i + 4, true);
    if (content !== 0) blocks.add(offset, stored, content, null);
    offset += stored;
  }
  blocks.tableSize = table.length;
  return blocks;
}

// A table lists blocks, not the frames they belong to: a frame's header,
// and the dictionary it names, is read from the run of bytes before its
// first block (the first of the blocks that follow each other without a
// gap), and only when a read needs it, so that a table costs its own two
// reads alone. Such a run ends the frame before it (an end mark and a
// checksum, unless it starts the stream), holds whole skippable frames and
// frames without blocks, and ends with the header of block i's frame.
// False when the run is not so.
async function readFrameHeader(source, blocks, i) {
  const endOf = (k) => blocks.offsets[k] + blocks.stored[k];
  let first = i;
  while (first > 0 && endOf(first - 1) === blocks.offsets[first]) first--;
  const runStart = first === 0 ? 0 : endOf(first - 1);
  const runEnd = blocks.offsets[first];
  if (runEnd === runStart) return false;
  // The run's first bytes, in the walk's window: one read for most runs.
  const window = await source.read(runStart, Math.min(WALK_WINDOW, runEnd - runStart));
  let at = runStart;
  if (first > 0) {
    if (window.length < FRAME_END_SIZE || window.subarray(0, BLOCK_PREFIX_SIZE).some((byte) => byte !== 0)) return false;
    at += FRAME_END_SIZE;
  }
  let frame = null;
  let headerEnd = -1;
  try {
    await walkFields(source, at, runEnd, window, runStart, (step, report, here) => {
      if (step === STEP_BLOCK) throw fault("damaged_block", "a block where the table has none");
      if (step === STEP_HEADER) {
        frame = frameOf(report);
        headerEnd = here;
      }
    });
  } catch (error) {
    if (error instanceof ZeltraError) return false;
    throw error;
  }
  if (headerEnd !== runEnd || frame.compact) return false;
  for (let k = first; k < blocks.length && (k === first || endOf(k - 1) === blocks.offsets[k]); k++) blocks.frames[k] = frame;
  return true;
}

// The frame's kind and dictionary from a walk report.
function frameOf(report) {
  return {
    compact: report.getUint32(20, true) !== 0,
    hasDictionary: report.getUint32(24, true) !== 0,
    dictionaryId: report.getUint32(28, true),
  };
}

// The blocks of a stream from a walk over its headers and block prefixes,
// reading each ZELTRA block's header and passing over its payload.
async function walkBlocks(source) {
  const blocks = new BlockList();
  let frame = null;
  const ended = await walkFields(source, 0, source.size, new Uint8Array(0), 0, (step, report) => {
    if (step === STEP_HEADER) frame = frameOf(report);
    else blocks.add(Number(report.getBigUint64(0, true)), report.getUint32(8, true), report.getUint32(12, true), frame);
  });
  if (ended) throw ended;
  return blocks;
}

// Walks the source's bytes [from, to) from a fresh state, starting with
// the bytes of window (read at windowStart) while they last, and passing
// over block payloads and skippable data unread; visit(step, report, at) is
// told of each frame header and each block (once its size is known), with
// at just past it. Throws the fault of the fields read; returns the fault
// of the end at `to` (a ZeltraError when the stream may not end there),
// or null.
async function walkFields(source, from, to, window, windowStart, visit) {
  const wasm = decoder.get();
  const { memory, exports } = wasm;
  const stateSize = exports.walk_size();
  memory.reserve(stateSize);
  exports.walk_init(memory.base);
  let state = memory.read(memory.base, stateSize);
  for (let at = from; ;) {
    if (at === to) {
      memory.write(memory.base, state);
      return exports.walk_end(memory.base) !== 0 ? faultError(wasm) : null;
    }
    const windowEnd = windowStart + window.length;
    if (at < windowStart || at + WALK_FIELDS > windowEnd && windowEnd < to) {
      window = await source.read(at, Math.min(WALK_WINDOW, to - at));
      windowStart = at;
    }
    const piece = window.subarray(at - windowStart);
    const pieceStart = at;
    memory.reserve(stateSize + piece.length);
    memory.write(memory.base, state);
    memory.write(memory.base + stateSize, piece);
    const step = exports.walk_read(memory.base, memory.base + stateSize, piece.length);
    if (step === STEP_FAULT) throw faultError(wasm);
    at += reported(wasm)[0];
    const found = new DataView(memory.memory.buffer, exports.walk_report(), WALK_REPORT_SIZE);
    if (step === STEP_HEADER) {
      visit(step, found, at);
    } else if (step === STEP_BLOCK) {
      const payloadSize = found.getUint32(8, true);
      const headed = found.getUint32(16, true) === 0 && found.getUint32(20, true) === 0;
      if (payloadSize > to - at || (headed && BLOCK_HEADER_SIZE > to - at)) {
        throw fault("unexpected_end", "unexpected end of input");
      }
      // A ZELTRA block's header lies in the piece, which goes WALK_FIELDS
      // bytes past the fields it starts with, or to the source's end.
      if (exports.walk_block(memory.base, memory.base + stateSize + (at - pieceStart)) !== 0) throw faultError(wasm);
      at += payloadSize;
      visit(step, new DataView(memory.memory.buffer, exports.walk_report(), WALK_REPORT_SIZE), at);
    } else if (step === STEP_SKIPPABLE) {
      const skip = Math.min(found.getUint32(8, true), to - at);
      exports.walk_skip(memory.base, skip);
      at += skip;
    }
    state = memory.read(memory.base, stateSize);
  }
}

// Where each block lies, in the source and in the content.
class BlockList {
  offsets = [];
  contentOffsets = [];
  stored = [];
  contents = [];
  // Each block's frame's kind and dictionary (frameOf), shared by its
  // blocks; null for a table's block until its frame's header is read.
  frames = [];
  contentSize = 0;
  tableSize = 0;

  add(offset, stored, content, frame) {
    this.offsets.push(offset);
    this.contentOffsets.push(this.contentSize);
    this.stored.push(stored);
    this.contents.push(content);
    this.frames.push(frame);
    this.contentSize += content;
  }

  get length() {
    return this.offsets.length;
  }

  // The block that holds content byte `at` (< contentSize).
  find(at) {
    let low = 0;
    let high = this.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >>> 1;
      if (this.contentOffsets[middle] <= at) low = middle;
      else high = middle - 1;
    }
    return low;
  }
}

// The content of block i from its stored bytes, or null when they are not
// the block the index describes (its prefix, or a ZELTRA header of another
// size). Decoded with the dictionary when its frame was made with one;
// without, when its frame's header is not read yet.
function blockContent(blocks, i, stored, limit, dictionary) {
  const frame = blocks.frames[i];
  const used = frame?.hasDictionary ? dictionary : NO_DICTIONARY;
  if (frame?.compact) return compactContent(stored, blocks.contents[i], limit, used);
  const prefix = new DataView(stored.buffer, stored.byteOffset, BLOCK_PREFIX_SIZE).getUint32(0, true);
  const payload = stored.subarray(BLOCK_PREFIX_SIZE);
  const raw = prefix >= RAW_BLOCK_FLAG;
  const content = blocks.contents[i];
  if ((prefix & ~RAW_BLOCK_FLAG) >>> 0 !== payload.length) return null;
  if (raw) return payload.length === content ? payload : null;
  const wasm = decoder.get();
  if (payload.length < BLOCK_HEADER_SIZE) return null;
  wasm.memory.write(wasm.memory.reserve(BLOCK_HEADER_SIZE), payload.subarray(0, BLOCK_HEADER_SIZE));
  if (wasm.exports.zeltra_get_uncompressed_size(wasm.memory.base) >>> 0 !== content) return null;
  return decodeBlock(payload, limit, used);
}

// A compact frame's content from its payload and checksum (stored), once
// the checksum has matched: the payload itself, or the block it holds
// without its header.
function compactContent(stored, contentSize, limit, dictionary) {
  const payloadSize = stored.length - 8;
  let content = stored.subarray(0, payloadSize);
  if (payloadSize !== contentSize) {
    const block = new Uint8Array(BLOCK_HEADER_SIZE + payloadSize);
    const header = new DataView(block.buffer);
    block[0] = 0x4b; // "KW", the content size, checksum 0: the frame's covers it
    block[1] = 0x57;
    header.setUint32(2, contentSize, true);
    block.set(content, BLOCK_HEADER_SIZE);
    content = decodeBlock(block, limit, dictionary);
  }
  const { memory, exports } = decoder.get();
  const at = memory.reserve(content.length + 8, limit, "the frame");
  memory.write(at, content);
  memory.write(at + content.length, stored.subarray(payloadSize));
  if (!exports.checksum_matches(at, content.length, at + content.length)) throw fault("checksum_mismatch", "checksum mismatch");
  return content;
}

// A .zlt stream's blocks, for reading ranges of its content.
export class ZeltraIndex {
  #source;
  #blocks;
  #options;
  #fromTable;
  blocksDecoded = 0;

  #dictionary;
  #dictionaryId;

  constructor(source, blocks, options) {
    this.#source = source;
    this.#blocks = blocks;
    this.#options = options;
    this.#fromTable = blocks.tableSize > 0;
    this.#dictionary = dictionaryOf(options);
    const { memory, exports } = decoder.get();
    const at = memory.reserve(this.#dictionary.length, maxMemoryOf(options), "the dictionary");
    memory.write(at, this.#dictionary);
    this.#dictionaryId = exports.dictionary_id(at, this.#dictionary.length) >>> 0;
  }

  // The fault of the first block in [first, last] whose frame was made
  // with a dictionary that is not the one given.
  #checkDictionaries(first, last) {
    for (let i = first; i <= last; i++) {
      const frame = this.#blocks.frames[i];
      if (!frame?.hasDictionary) continue;
      if (this.#dictionary.length === 0) throw fault("dictionary_needed", "the frame needs a dictionary");
      if (frame.dictionaryId !== this.#dictionaryId) throw fault("dictionary_mismatch", "wrong dictionary for the frame");
    }
  }

  get contentSize() {
    return this.#blocks.contentSize;
  }

  get blocks() {
    return this.#blocks.length;
  }

  get tableSize() {
    return this.#blocks.tableSize;
  }

  get bytesRead() {
    return this.#source.bytesRead;
  }

  async read(start, end) {
    if (!(Number.isSafeInteger(start) && Number.isSafeInteger(end) && start >= 0 && end >= start)) {
      throw new RangeError(`invalid range: ${start} to ${end}`);
    }
    const blocks = this.#blocks;
    end = Math.min(end, blocks.contentSize);
    if (start >= end) return new Uint8Array(0);
    // The parts of the blocks, joined at the end: memory only for contents
    // that have decoded, whatever sizes a table claims.
    const parts = [];
    const last = blocks.find(end - 1);
    // With a dictionary given, its id is checked against the frames' before
    // any block decodes.
    if (this.#dictionary.length !== 0) {
      for (let i = blocks.find(start); i <= last; i++) {
        if (blocks.frames[i] === null && !(await readFrameHeader(this.#source, blocks, i))) return this.#walkAndRead(start, end);
      }
    }
    this.#checkDictionaries(blocks.find(start), last);
    const limit = maxMemoryOf(this.#options);
    for (let first = blocks.find(start); first <= last;) {
      // A run of blocks in one read.
      let after = first + 1;
      const from = blocks.offsets[first];
      while (after <= last && blocks.offsets[after] + blocks.stored[after] - from <= RUN_BYTES) after++;
      const to = blocks.offsets[after - 1] + blocks.stored[after - 1];
      const run = to > this.#source.size ? null : await this.#source.read(from, to - from);
      for (let i = first; i < after; i++) {
        const stored = run?.subarray(blocks.offsets[i] - from, blocks.offsets[i] - from + blocks.stored[i]);
        let content;
        try {
          content = stored && blockContent(blocks, i, stored, limit, this.#dictionary);
        } catch (error) {
          if (!(error instanceof ZeltraError && error.code === "ZELTRA_ERROR_DAMAGED_BLOCK" && blocks.frames[i] === null)) throw error;
          // A block that reaches into a dictionary fails to decode without
          // it: its frame's header tells that from damage.
          if (!(await readFrameHeader(this.#source, blocks, i))) return this.#walkAndRead(start, end);
          this.#checkDictionaries(i, i);
          throw error;
        }
        if (!content) {
          if (!this.#fromTable) throw fault(run ? "damaged_block" : "unexpected_end", run ? "damaged block" : "unexpected end of input");
          return this.#walkAndRead(start, end);
        }
        this.blocksDecoded++;
        const offset = blocks.contentOffsets[i];
        parts.push(content.subarray(Math.max(start, offset) - offset, Math.min(end, offset + content.length) - offset));
      }
      first = after;
    }
    return parts.length === 1 ? parts[0].slice() : concatenate(parts);
  }

  // The table does not describe the stream: the walk does.
  async #walkAndRead(start, end) {
    this.#blocks = await walkBlocks(this.#source);
    this.#fromTable = false;
    return this.read(start, Math.min(end, this.#blocks.contentSize));
  }
}

function sourceOf(source, options) {
  if (typeof Blob !== "undefined" && source instanceof Blob) return new BlobSource(source);
  if (typeof source === "string" || source instanceof URL) return new HttpSource(source, options?.fetchOptions);
  throw new TypeError("source must be a Blob (or a File) or a URL");
}

export async function openIndex(source, options) {
  const reader = sourceOf(source, options);
  await decoder.init();
  const blocks = (await tableBlocks(reader, maxMemoryOf(options))) ?? (await walkBlocks(reader));
  return new ZeltraIndex(reader, blocks, options);
}

export async function readRange(source, start, end, options) {
  return (await openIndex(source, options)).read(start, end);
}
