// How the package loads and what it takes: the same instance from import and
// require(), class names kept, source maps, every kind of bytes, and the
// browser build's init().
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { test } from "node:test";

import * as zeltra from "zeltra-wasm";
import * as compressing from "zeltra-wasm/compress";

const require = createRequire(import.meta.url);
const dist = new URL("../dist/", import.meta.url);

test("import and require() give one instance of each module", () => {
  const required = require("zeltra-wasm");
  assert.deepEqual(Object.keys(required).sort(), Object.keys(zeltra).sort());
  for (const name of Object.keys(zeltra)) assert.equal(required[name], zeltra[name], name);
  const requiredCompress = require("zeltra-wasm/compress");
  for (const name of Object.keys(compressing)) assert.equal(requiredCompress[name], compressing[name], name);
});

test("errors keep their class's name, and both modules throw the one class", () => {
  const errors = [];
  for (const fail of [() => zeltra.decompress(new Uint8Array(1)), () => compressing.compressBlock(new Uint8Array(0))]) {
    assert.throws(fail, (error) => errors.push(error) > 0);
  }
  for (const error of errors) {
    assert.ok(error instanceof zeltra.ZeltraError);
    assert.equal(error.constructor.name, "ZeltraError");
    assert.match(String(error.stack), /^ZeltraError: /);
  }
  assert.equal(zeltra.DecompressStream.name, "DecompressStream");
});

test("takes an ArrayBuffer and every view of one", () => {
  const data = new TextEncoder().encode("views of the same bytes, ".repeat(400));
  const frame = compressing.compress(data, { level: 9 });
  // The frame at an odd offset of a larger buffer, so that views must keep it.
  const backing = new ArrayBuffer(frame.length + 3);
  new Uint8Array(backing, 3).set(frame);
  const shared = new SharedArrayBuffer(frame.length);
  new Uint8Array(shared).set(frame);
  const inputs = [frame.buffer.slice(frame.byteOffset, frame.byteOffset + frame.length), new Uint8Array(backing, 3),
    new Int8Array(backing, 3), new DataView(backing, 3), Buffer.from(frame), shared, new Uint8Array(shared)];
  for (const input of inputs) assert.deepEqual(zeltra.decompress(input), data, input.constructor.name);
  assert.deepEqual(compressing.compress(new DataView(data.buffer)), compressing.compress(data));
  for (const wrong of ["text", [0x89, 0x5A], 42, null, undefined, { length: 4 }]) {
    assert.throws(() => zeltra.decompress(wrong), TypeError);
    assert.throws(() => zeltra.decompressBlock(wrong), TypeError);
    assert.throws(() => compressing.compress(wrong), TypeError);
  }
});

test("every script ships with its source map, and Node's stack traces reach the sources", () => {
  for (const folder of ["browser", "node"]) {
    for (const name of readdirSync(new URL(folder, dist)).filter((f) => f.endsWith(".js"))) {
      const script = readFileSync(new URL(`${folder}/${name}`, dist), "utf8");
      assert.match(script, new RegExp(`//# sourceMappingURL=${name}\\.map\\n?$`), `${folder}/${name}`);
      const map = JSON.parse(readFileSync(new URL(`${folder}/${name}.map`, dist), "utf8"));
      assert.equal(map.sources.length, map.sourcesContent.length, `${folder}/${name}.map`);
    }
  }
  const trace = execFileSync(process.execPath, ["--enable-source-maps", "-e",
    "try { require('zeltra-wasm').decompress(new Uint8Array(1)) } catch (e) { console.log(e.stack) }"],
  { encoding: "utf8", cwd: new URL("..", import.meta.url) });
  assert.match(trace, /src\/index\.js:\d+/);
});

test("the browser build needs init() before a synchronous call", async () => {
  const browser = await import(new URL("browser/index.js", dist));
  assert.throws(() => browser.decompress(new Uint8Array(1)), { name: "ZeltraError", message: /await init\(\)/ });
});
