// What both modules share: the error type, loading a module next to this
// file (from disk in Node, by fetch in a browser) and access to a module's
// memory.

export class ZeltraError extends Error {
  constructor(message) {
    super(message);
    this.name = "ZeltraError";
  }
}

// Instantiates the module at url; it imports nothing. In a browser it is
// compiled while it downloads when the server gives it the wasm type.
export async function instantiate(url) {
  if (url.protocol === "file:") {
    // Named through a variable, and marked, so that bundlers for the web
    // leave Node's module alone.
    const fs = "node:fs/promises";
    const { readFile } = await import(/* webpackIgnore: true */ /* @vite-ignore */ fs);
    return (await WebAssembly.instantiate(await readFile(url))).instance;
  }
  const response = await fetch(url);
  if (!response.ok) throw new ZeltraError(`cannot load ${url}: HTTP ${response.status}`);
  const module = response.headers.get("content-type") === "application/wasm"
    ? WebAssembly.instantiateStreaming(response)
    : WebAssembly.instantiate(await response.arrayBuffer());
  return (await module).instance;
}

// The module's memory: grown on demand, viewed afresh after every growth
// (which detaches the old views).
export class ModuleMemory {
  constructor(instance) {
    this.memory = instance.exports.memory;
    this.base = instance.exports.__heap_base.value;
  }

  // Makes [base, base + length) addressable; returns base.
  reserve(length) {
    const missing = this.base + length - this.memory.buffer.byteLength;
    if (missing > 0) {
      try {
        this.memory.grow(Math.ceil(missing / 65536));
      } catch {
        throw new ZeltraError("out of memory");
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

export function checkBytes(data, name) {
  if (!(data instanceof Uint8Array)) throw new TypeError(`${name} must be a Uint8Array`);
}
