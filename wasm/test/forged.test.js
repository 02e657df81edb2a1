// Forged frames and blocks (test/forged.js) in Node, with the module's
// memory and the package's allocations watched: each refused with the right
// reason, within a few MiB of what a small valid file takes. Then random
// claims written into the size fields of real files, watched the same way.
import assert from "node:assert/strict";
import { test } from "node:test";

import { installProbe } from "./memory_probe.js";

const probe = installProbe();
const zeltra = await import("zeltra-wasm");
const { forgedFaults, runForged } = await import("./forged.js");

test("forged frames and blocks: refused for what they are, in bounded memory", async () => {
  assert.deepEqual(forgedFaults(await runForged(zeltra, probe)), []);
});
