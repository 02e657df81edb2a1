// Loading a module in Node: read from beside the package's code, compiled
// and instantiated synchronously on first use, so that require() and import
// both work at once without waiting. init() is there for code that also
// runs in browsers.
import { readFileSync } from "node:fs";

export function lazyModule(url, setup) {
  let ready = null;
  const get = () => (ready ??= setup(new WebAssembly.Instance(new WebAssembly.Module(readFileSync(url())))));
  return {
    init: async () => {
      get();
    },
    get,
  };
}
