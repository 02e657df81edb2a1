// Loading a module in a browser (or a bundle for one): fetched, and
// compiled while it downloads when the server gives it the wasm type, on
// the first init() (or the first DecompressStream). Until then the
// synchronous functions cannot run; there is no top-level await, so that
// importing the package never waits.
import { fault } from "./module_memory.js";

async function instantiate(url) {
  const response = await fetch(url);
  if (!response.ok) throw fault("system_error", `cannot load ${url}: HTTP ${response.status}`);
  const module = response.headers.get("content-type") === "application/wasm"
    ? WebAssembly.instantiateStreaming(response)
    : WebAssembly.instantiate(await response.arrayBuffer());
  return (await module).instance;
}

// The module at url() made ready by setup(instance), whose result get()
// returns once init() has resolved. A load that fails can be tried again.
export function lazyModule(url, setup) {
  let ready = null;
  let loading = null;
  return {
    init() {
      loading ??= instantiate(url()).then(
        (instance) => {
          ready = setup(instance);
        },
        (error) => {
          loading = null;
          throw error;
        });
      return loading;
    },
    get() {
      if (ready === null) throw fault("invalid_argument", "zeltra-wasm is not loaded yet: await init() before the first call");
      return ready;
    },
  };
}
