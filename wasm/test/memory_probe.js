// Watches, from outside the package, the memory it takes: every
// WebAssembly.Memory that is grown (its size read back at any time) and the
// largest Uint8Array or ArrayBuffer allocated. Installed before the package
// is loaded; for Node and for a page alike.
export function installProbe() {
  const memories = new Set();
  const grow = WebAssembly.Memory.prototype.grow;
  WebAssembly.Memory.prototype.grow = function (pages) {
    memories.add(this);
    return grow.call(this, pages);
  };

  let largest = 0;
  const note = (length) => {
    if (typeof length === "number" && length > largest) largest = length;
  };
  // A length given to the constructor allocates; a buffer given to it is a
  // view. slice() and the like construct through the same class.
  const NativeUint8Array = globalThis.Uint8Array;
  globalThis.Uint8Array = class Uint8Array extends NativeUint8Array {
    constructor(...args) {
      note(args[0]);
      super(...args);
    }
  };
  const NativeArrayBuffer = globalThis.ArrayBuffer;
  globalThis.ArrayBuffer = class ArrayBuffer extends NativeArrayBuffer {
    constructor(...args) {
      note(args[0]);
      super(...args);
    }
  };

  return {
    // The bytes of the largest module memory grown so far (0 before any).
    memoryBytes: () => Math.max(0, ...[...memories].map((memory) => memory.buffer.byteLength)),
    // The largest allocation since the last call.
    takeLargestArray() {
      const bytes = largest;
      largest = 0;
      return bytes;
    },
  };
}
