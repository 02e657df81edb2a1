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

// The web platform's own inflate, through a stream.
export async function decompressionStream(input) {
  const stream = new Blob([input]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
