import assert from "node:assert/strict";
import { test } from "node:test";

import { trainDictionary } from "zeltra-wasm/compress";
import { nativeDictionary, nativeMissing } from "./support.js";

// Records of one shape with changing values, one per sample.
function record(i) {
  let text = "";
  for (let line = 0; line < 6; line++) {
    const value = (i * 7919 + line * 104729) % 100000;
    text += `{"user": ${value}, "state": "${value % 3 ? "online" : "away"}", "last_seen_ms": ${value * 37}}\n`;
  }
  return new TextEncoder().encode(text);
}

const records = Array.from({ length: 80 }, (_, i) => record(i));

test("trainDictionary makes the native trainer's bytes", { skip: nativeMissing }, () => {
  assert.deepEqual(trainDictionary(records), nativeDictionary(records));
  assert.deepEqual(trainDictionary(records, { maxSize: 1024 }), nativeDictionary(records, "--maxdict=1K"));
});

test("trainDictionary takes any views, stays within maxSize and gives the same bytes each time", () => {
  const dictionary = trainDictionary(records, { maxSize: 4096 });
  assert.ok(dictionary.length > 256 && dictionary.length <= 4096);
  const views = records.map((bytes) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength));
  assert.deepEqual(trainDictionary(views, { maxSize: 4096 }), dictionary);
  assert.deepEqual(trainDictionary(records.map((bytes) => bytes.slice().buffer), { maxSize: 4096 }), dictionary);
});

test("trainDictionary refuses what it cannot train on", () => {
  assert.throws(() => trainDictionary([records[0]]), RangeError);
  assert.throws(() => trainDictionary(records, { maxSize: 255 }), RangeError);
  assert.throws(() => trainDictionary(records, { maxSize: 1.5e3 + 0.5 }), RangeError);
  assert.throws(() => trainDictionary("text"), TypeError);
  assert.throws(() => trainDictionary([records[0], "text"]), TypeError);
  assert.throws(() => trainDictionary([new Uint8Array(0), new Uint8Array(0)]), { name: "ZeltraError" });
});
