// Runs the benchmark page (bench.html of build-web/site) in headless Chromium and prints
// its figures as one JSON line. Usage: node bench.js <site folder>
"use strict";
const { serve, launch } = require("./browser");

(async () => {
  const site = process.argv[2];
  const server = await serve(site);
  const chromium = await launch();
  try {
    const page = await chromium.browser.newPage();
    page.on("pageerror", (e) => console.error("page error:", e.message));
    await page.goto(server.url + "bench.html");
    await page.waitForFunction(() => window.benchResult, { timeout: 120000 });
    console.log(JSON.stringify(await page.evaluate(() => window.benchResult)));
  } finally {
    await chromium.close();
    await server.close();
  }
})().catch((e) => { console.error(e.message); process.exit(1); });
