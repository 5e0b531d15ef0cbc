// The README's picture of the page: the sphere preset trained for a few seconds, the
// Statistics window beside it. Usage: node screenshot.js <site folder> <out.png>
"use strict";
const { serve, launch } = require("./browser");

(async () => {
  const [site, out] = process.argv.slice(2);
  const server = await serve(site);
  const chromium = await launch();
  try {
    const page = await chromium.browser.newPage();
    await page.setViewport({ width: 860, height: 640 });
    await page.goto(server.url);
    await page.waitForSelector(".win .surface");
    const press = async (key, mod) => {
      if (mod) await page.keyboard.down(mod);
      await page.keyboard.press(key);
      if (mod) await page.keyboard.up(mod);
    };
    await press("KeyS", "Alt");           // Settings
    await press("KeyR");                  // Presets
    await press("KeyS");                  // Sphere 20 x 20
    await press("KeyV", "Alt");           // View
    await press("KeyS");                  // Statistics
    await press("Space");                 // Start Training
    await page.waitForFunction(() => /^vank\s+(\d+)$/.test(document.title) &&
                                      parseInt(document.title.slice(4), 10) >= 25000,
                               { timeout: 60000 });
    await press("Space");
    await press("KeyS", "Alt");           // the Settings menu open over the picture
    await new Promise((r) => setTimeout(r, 300));
    await page.screenshot({ path: out });
  } finally {
    await chromium.close();
    await server.close();
  }
})().catch((e) => { console.error(e.message); process.exit(1); });
