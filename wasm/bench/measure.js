// The measurement that the benchmark makes in Node and in the browser alike:
// each decoder on each file, the fastest of a few repetitions, each
// repetition calling it until a minimum time has passed.

const REPETITIONS = 3;
const MIN_TIME_MS = 100;

// Milliseconds per call of decode(), which may return a promise.
async function timeCalls(decode) {
  let best = Infinity;
  for (let r = 0; r < REPETITIONS; r++) {
    let calls = 0;
    const start = performance.now();
    let elapsed;
    do {
      await decode();
      calls++;
      elapsed = performance.now() - start;
    } while (elapsed < MIN_TIME_MS);
    best = Math.min(best, elapsed / calls);
  }
  return best;
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// files: [{ name, original, inputs: { [format]: Uint8Array } }];
// decoders: [{ name, format, decode(input) }]. Checks every decoder's output
// once, then returns { [decoder]: MB/s of output over all files }.
export async function measure(files, decoders) {
  const speeds = {};
  for (const { name, format, decode } of decoders) {
    let bytes = 0;
    let ms = 0;
    for (const file of files) {
      const input = file.inputs[format];
      if (!sameBytes(await decode(input), file.original)) throw new Error(`${name} decoded ${file.name} wrong`);
      ms += await timeCalls(() => decode(input));
      bytes += file.original.length;
    }
    speeds[name] = bytes / ms / 1000;
  }
  return speeds;
}

// The bytes that come out of transform when input goes in.
export async function throughStream(input, transform) {
  const stream = new Blob([input]).stream().pipeThrough(transform);
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The decoders of the benchmark, given zeltra-wasm's functions; each reads
// the input of its format.
export function decoders({ decompressBlock, decompress, DecompressStream }, zeltraLevels, peers) {
  const top = Math.max(...zeltraLevels);
  return [
    ...zeltraLevels.map((level) => ({ name: `zeltra-wasm decompressBlock ${level}`, format: `zeltra${level}`, decode: decompressBlock })),
    { name: `zeltra-wasm decompress (.zlt) ${top}`, format: `zlt${top}`, decode: decompress },
    { name: `zeltra-wasm DecompressStream ${top}`, format: `zlt${top}`,
      decode: (input) => throughStream(input, new DecompressStream()) },
    { name: "fflate inflateSync 9", format: "deflate", decode: peers.inflateSync },
    { name: "pako inflateRaw 9", format: "deflate", decode: peers.inflateRaw },
    { name: "DecompressionStream(\"deflate-raw\") 9", format: "deflate",
      decode: (input) => throughStream(input, new DecompressionStream("deflate-raw")) },
  ];
}
