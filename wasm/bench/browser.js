// The benchmark's page script, bundled with fflate and pako by run.mjs (the
// package itself comes from dist/, as a page would load it):
// fetches the prepared files and reports the speeds into #result.
import { inflateSync } from "fflate";
import { inflateRaw } from "pako";
import * as zeltra from "/dist/browser/index.js";
import { decoders, measure } from "./measure.js";
import { zeltraLevels } from "./levels.js";

async function bytes(path) {
  return new Uint8Array(await (await fetch(path)).arrayBuffer());
}

const out = document.getElementById("result");
try {
  await zeltra.init();
  const index = await (await fetch("/data/index.json")).json();
  const files = [];
  for (const { name, formats } of index) {
    const inputs = {};
    for (const format of formats) inputs[format] = await bytes(`/data/${name}/${format}`);
    files.push({ name, original: await bytes(`/data/${name}/original`), inputs });
  }
  out.textContent = JSON.stringify(await measure(files, decoders(zeltra, zeltraLevels, { inflateSync, inflateRaw })));
} catch (error) {
  out.textContent = JSON.stringify({ error: String(error?.stack ?? error) });
}
out.dataset.done = "";
