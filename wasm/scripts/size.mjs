// npm run size: the bytes a page downloads for each module of the package
// (its minified JavaScript and its .wasm), beside fflate's decoders bundled
// and minified the same way (esbuild), raw and each file gzipped (level 9).
import { readFileSync } from "node:fs";
import { gzipSync } from "node:zlib";

import * as esbuild from "esbuild";

const dist = new URL("../dist/", import.meta.url);

const gzipped = (bytes) => gzipSync(bytes, { level: 9 }).length;

// The files of a module of ours, by name in dist/.
export function moduleSize(names) {
  const files = names.map((name) => readFileSync(new URL(name, dist)));
  return {
    raw: files.reduce((sum, file) => sum + file.length, 0),
    gzip: files.reduce((sum, file) => sum + gzipped(file), 0),
  };
}

// What a page loads: the browser build's scripts (not their source maps,
// which only a debugger fetches) and the module.
const scripts = (main) => [main, "module_memory.js", "load.js"].map((name) => `browser/${name}`);
export const decodingModule = [...scripts("index.js"), "zeltra_decode.wasm"];
export const compressModule = [...scripts("compress.js"), "zeltra_compress.wasm"];

async function bundleSize(exports) {
  const result = await esbuild.build({
    stdin: { contents: `export { ${exports} } from "fflate";`, resolveDir: new URL(".", import.meta.url).pathname },
    bundle: true, minify: true, format: "esm", write: false, logLevel: "warning",
  });
  const bytes = result.outputFiles[0].contents;
  return { raw: bytes.length, gzip: gzipped(bytes) };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const rows = [
    ["zeltra-wasm: decoding module (index.js, module_memory.js, load.js, zeltra_decode.wasm)", moduleSize(decodingModule)],
    ["zeltra-wasm/compress (compress.js, module_memory.js, load.js, zeltra_compress.wasm)", moduleSize(compressModule)],
    ["fflate, decompression only: its sync and stream inflate, gunzip, unzlib, decompress",
      await bundleSize("inflateSync, Inflate, gunzipSync, Gunzip, unzlibSync, Unzlib, decompressSync, Decompress")],
    ["fflate, inflateSync alone", await bundleSize("inflateSync")],
  ];
  console.log("| Module | Bytes | Gzipped |");
  console.log("| :-- | --: | --: |");
  for (const [name, { raw, gzip }] of rows) console.log(`| ${name} | ${raw} | ${gzip} |`);
}
