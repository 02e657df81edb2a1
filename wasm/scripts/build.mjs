// Builds dist/: the two WebAssembly modules from the library's sources
// (CMake with cmake/toolchains/wasm32.cmake, then wasm-opt when installed),
// and the JavaScript, minified, with its type declarations.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readdirSync, rmSync } from "node:fs";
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
const sources = readdirSync(`${here}src`);
run(`${here}node_modules/.bin/esbuild`, [
  ...sources.filter((f) => f.endsWith(".js")).map((f) => `src/${f}`),
  "--minify", "--format=esm", "--target=es2022", `--outdir=${dist}`, "--log-level=warning"]);
for (const f of sources.filter((f) => f.endsWith(".d.ts"))) copyFileSync(`${here}src/${f}`, `${dist}/${f}`);
