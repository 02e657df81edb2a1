// Opens a page of this package in the system's headless Chromium, served by
// a static server on 127.0.0.1, and returns what the page reports: the test
// and the benchmark both run this way.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".json": "application/json",
  ".wasm": "application/wasm",
};

// The Chromium on PATH, or null.
export function findChromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("which", [name], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

// Serves the package's files, and beside them the byte arrays in `extra` by
// path ("/sample.zlt"), typed by their extension. A request for one range
// ("bytes=A-B", "bytes=A-", "bytes=-N") gets it with 206, as static servers
// answer. Each response's path and length are pushed to `log`.
export function serve(extra, log = []) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    let body = extra[path];
    if (body === undefined) {
      const file = normalize(join(root, path));
      try {
        if (!file.startsWith(root)) throw new Error("outside the package");
        body = readFileSync(file);
      } catch {
        response.writeHead(404).end();
        return;
      }
    }
    const headers = { "content-type": types[extname(path)] ?? "application/octet-stream", "accept-ranges": "bytes" };
    const range = /^bytes=(\d*)-(\d*)$/.exec(request.headers.range ?? "");
    if (range && (range[1] !== "" || range[2] !== "")) {
      const first = range[1] === "" ? Math.max(0, body.length - Number(range[2])) : Number(range[1]);
      const last = range[1] === "" || range[2] === "" ? body.length - 1 : Math.min(Number(range[2]), body.length - 1);
      if (first > last) {
        response.writeHead(416, { "content-range": `bytes */${body.length}` }).end();
        return;
      }
      const part = body.subarray(first, last + 1);
      log.push({ path, bytes: part.length });
      headers["content-range"] = `bytes ${first}-${last}/${body.length}`;
      response.writeHead(206, { ...headers, "content-length": part.length }).end(part);
      return;
    }
    log.push({ path, bytes: body.length });
    response.writeHead(200, { ...headers, "content-length": body.length }).end(body);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Loads `page` (a path below the package) and waits until it has written
// its report, JSON in the element #result, which it returns parsed; the
// server's responses go to `log`.
export async function runPage(page, extra = {}, timeout = 300000, log = []) {
  const { chromium } = await import("playwright-core");
  const executablePath = findChromium();
  if (!executablePath) throw new Error("no chromium on PATH");
  const server = await serve(extra, log);
  const profile = mkdtempSync(join(tmpdir(), "zeltra-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    // The sandbox cannot start as root; everyone else keeps it.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
  try {
    const tab = await context.newPage();
    // An error the page does not catch, or one it logs, ends the wait at once.
    const failed = new Promise((resolve, reject) => {
      tab.on("pageerror", (error) => reject(new Error(`${page}: ${error}`)));
      tab.on("console", (message) => {
        if (message.type() === "error") reject(new Error(`${page}: ${message.text()}`));
      });
    });
    await tab.goto(`http://127.0.0.1:${server.address().port}${page}`);
    const result = tab.locator("#result[data-done]");
    await Promise.race([result.waitFor({ state: "attached", timeout }), failed]);
    return JSON.parse(await result.textContent());
  } finally {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}
