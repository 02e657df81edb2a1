// npm run bench [FOLDER]: decoding speed of zeltra-wasm beside fflate, pako
// and DecompressionStream("deflate-raw") in Node and in headless Chromium,
// and of the native decompress_bounded (zeltra_bench from the native build),
// on the corpus (or FOLDER's files, or generated data), each codec at its
// best level. MB/s of output, 10^6 bytes per second.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { deflateRawSync } from "node:zlib";

import * as esbuild from "esbuild";
import { inflateSync } from "fflate";
import { inflateRaw } from "pako";
import * as zeltra from "zeltra-wasm";
import { compress, compressBlock } from "zeltra-wasm/compress";

import { runPage } from "../scripts/chromium.mjs";
import { samples } from "../test/support.js";
import { zeltraLevels } from "./levels.js";
import { decoders, measure } from "./measure.js";

const here = new URL(".", import.meta.url);
const folder = process.argv[2];
const named = folder
  ? readdirSync(folder).sort().map((name) => [name, new Uint8Array(readFileSync(join(folder, name)))])
  : samples();

// Every codec's input for each file; a file that ZELTRA cannot make smaller
// is left out (zeltra_bench leaves it out of its decoding speed too).
const files = [];
for (const [name, original] of named) {
  const inputs = { deflate: new Uint8Array(deflateRawSync(original, { level: 9 })) };
  try {
    for (const level of zeltraLevels) inputs[`zeltra${level}`] = compressBlock(original, { level });
    const top = Math.max(...zeltraLevels);
    inputs[`zlt${top}`] = compress(original, { level: top });
  } catch {
    console.log(`${name}: stored, left out`);
    continue;
  }
  files.push({ name, original, inputs });
}
const totalBytes = files.reduce((sum, file) => sum + file.original.length, 0);

const benchDecoders = decoders(zeltra, zeltraLevels, { inflateSync, inflateRaw });
const node = await measure(files, benchDecoders);

// The page fetches the same inputs from the server.
const bundle = await esbuild.build({
  entryPoints: [new URL("browser.js", here).pathname], bundle: true, format: "esm", write: false,
  minify: true, external: ["/dist/*"], logLevel: "warning",
});
const extra = { "/bench/bundle.js": bundle.outputFiles[0].contents };
extra["/data/index.json"] = Buffer.from(JSON.stringify(files.map(({ name, inputs }) => ({
  name: encodeURIComponent(name), formats: Object.keys(inputs) }))));
for (const { name, original, inputs } of files) {
  const path = `/data/${encodeURIComponent(name)}`;
  extra[`${path}/original`] = original;
  for (const [format, bytes] of Object.entries(inputs)) extra[`${path}/${format}`] = bytes;
}
// The server decodes the path, so its keys are the names as they are.
const served = Object.fromEntries(Object.entries(extra).map(([path, body]) => [decodeURIComponent(path), body]));
const chromium = await runPage("/bench/page.html", served);
if (chromium.error) throw new Error(`Chromium: ${chromium.error}`);

// The native bounded decoder on the same files, from zeltra_bench's TOTAL.
function nativeSpeeds() {
  const build = process.env.ZELTRA_NATIVE_BUILD ?? new URL("../../build", here).pathname;
  const bench = join(build, "bench/zeltra_bench");
  if (!existsSync(bench)) return null;
  const scratch = mkdtempSync(join(tmpdir(), "zeltra-bench-"));
  try {
    const paths = files.map(({ original }, i) => {
      const path = join(scratch, String(i));
      writeFileSync(path, original);
      return path;
    });
    const csv = execFileSync(bench, ["--csv", "--levels", zeltraLevels.join(","), ...paths],
      { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
    const speeds = {};
    for (const line of csv.split("\n")) {
      const [file, codec, level, decoder, , , , , , speed] = line.split(",");
      if (file === "TOTAL" && codec === "zeltra" && decoder === "bounded") speeds[level] = Number(speed);
    }
    return speeds;
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}
const native = nativeSpeeds();

const sizes = (format) => files.reduce((sum, file) => sum + file.inputs[format].length, 0);
const rows = benchDecoders.map(({ name, format }) => [name, sizes(format), node[name], chromium[name]]);
console.log(`\n${files.length} files, ${totalBytes} bytes; decoding speed in MB/s of output\n`);
console.log("| Decoder | Compressed | Ratio | Node | Chromium |");
console.log("| :-- | --: | --: | --: | --: |");
for (const [name, compressed, inNode, inChromium] of rows) {
  console.log(`| ${name} | ${compressed} | ${(compressed / totalBytes).toFixed(3)} | ${inNode.toFixed(0)} | ${inChromium.toFixed(0)} |`);
}
if (native) {
  for (const level of zeltraLevels) {
    console.log(`| native decompress_bounded ${level} | ${sizes(`zeltra${level}`)} | | ${native[level].toFixed(0)} (native) | |`);
  }
} else {
  console.log("\n(no native zeltra_bench in the native build: set ZELTRA_NATIVE_BUILD)");
}
