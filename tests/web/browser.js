// What the browser tests and the benchmark page share: a static server for the site on
// 127.0.0.1 (a free port), and Debian's Chromium, headless, with a profile of its own that
// is removed afterwards. The browser is VANK_CHROMIUM, else the chromium on PATH.
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
                 ".wasm": "application/wasm" };

// Serves `root`; resolves to { url, close() }. Only files directly in the folder are served.
function serve(root) {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname).slice(1);
    if (name === "") name = "index.html";
    const file = path.join(root, path.basename(name));
    fs.readFile(file, (err, data) => {
      if (err || name.includes("/")) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream",
                           "Cache-Control": "no-store" });
      res.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`,
                close: () => new Promise((r) => server.close(r)) });
    });
  });
}

function chromiumPath() {
  if (process.env.VANK_CHROMIUM) return process.env.VANK_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch (err) {
    throw new Error("chromium not found (Debian: apt-get install chromium; or set VANK_CHROMIUM)");
  }
}

// Resolves to { browser, profile, close() }.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vank-chromium-"));
  const args = ["--headless=new", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to start as root; a user keeps it.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true,
                                           args, defaultViewport: { width: 1200, height: 800 } });
  return {
    browser,
    profile,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

module.exports = { serve, launch };
