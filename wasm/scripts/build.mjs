// Builds dist/: the two WebAssembly modules from the library's sources
// (CMake with cmake/toolchains/wasm32.cmake, then wasm-opt when installed),
// and beside them the JavaScript for browsers and for Node, with its type
// declarations.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL("..", import.meta.url));
const build = `${here}build`;
const dist = `${here}dist`;
const modules = ["zeltra_decode", "zeltra_compress"];

function run(command, args) {
  execFileSync(command, args, { cwd: here, stdio: "inherit" });
}

function has(command) {
  try {
    execFileSync(command, ["--version"], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

// Configured once; a build configures itself again when a CMake file changes.
if (!existsSync(`${build}/CMakeCache.txt`)) {
  run("cmake", ["-S", ".", "-B", build, "-G", "Ninja",
    `-DCMAKE_TOOLCHAIN_FILE=${here}../cmake/toolchains/wasm32.cmake`]);
}
run("cmake", ["--build", build]);

rmSync(dist, { recursive: true, force: true });
mkdirSync(dist);
for (const name of modules) {
  const built = `${build}/${name}.wasm`;
  const shipped = `${dist}/${name}.wasm`;
  if (has("wasm-opt")) {
    run("wasm-opt", ["-O3", "--enable-bulk-memory", "--enable-simd", "--enable-sign-ext", "--enable-mutable-globals",
      "--strip-target-features", built, "-o", shipped]);
  } else {
    copyFileSync(built, shipped);
  }
}
// The JavaScript twice from the same sources, with the class names kept and
// source maps: for browsers and bundlers, ES modules, minified, that fetch
// the modules; for Node, CommonJS that reads them synchronously on first use
// (import.meta.url standing for the file's URL), with the ES module wrappers
// that let import and require() share it.
const esbuild = `${here}node_modules/.bin/esbuild`;
const shared = ["src/index.js", "src/compress.js", "src/module_memory.js"];
run(esbuild, [...shared, "load=src/load.js", "--format=esm", "--target=es2022", "--minify", "--keep-names",
  "--sourcemap", `--outdir=${dist}/browser`, "--log-level=warning"]);
run(esbuild, [...shared, "load=src/node/load.js", "--format=cjs", "--platform=node", "--target=node18",
  "--keep-names", "--sourcemap", "--define:import.meta.url=import_meta_url",
  "--banner:js=const import_meta_url = require(\"node:url\").pathToFileURL(__filename);",
  `--outdir=${dist}/node`, "--log-level=warning"]);
writeFileSync(`${dist}/node/package.json`, `${JSON.stringify({ type: "commonjs" })}\n`);
for (const name of readdirSync(`${here}src/node`).filter((f) => f.endsWith(".mjs"))) {
  copyFileSync(`${here}src/node/${name}`, `${dist}/node/${name}`);
}
// The same declarations describe both, each folder's read as its kind.
for (const name of readdirSync(`${here}src`).filter((f) => f.endsWith(".d.ts"))) {
  for (const folder of ["browser", "node"]) copyFileSync(`${here}src/${name}`, `${dist}/${folder}/${name}`);
}
