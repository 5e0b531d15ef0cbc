// vank's page in headless Chromium, driven as a user drives it: keys, menus, dialogs, the
// mouse, the file picker and downloads; pictures read back from the canvas. The Linux
// build's vank-train (VANK_TRAIN) gives the pictures and map files the page must equal, and
// vank_web_reference (VANK_REFERENCE) the Statistics window's picture.
// Usage: VANK_SITE=<build-web/site> VANK_TRAIN=<vank-train> VANK_REFERENCE=<vank_web_reference>
//        node --test page.test.js
"use strict";
const assert = require("assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { after, before, test } = require("node:test");
const { serve, launch } = require("./browser");
const { readPng } = require("./png");

const site = process.env.VANK_SITE;
const vankTrain = process.env.VANK_TRAIN;
const reference = process.env.VANK_REFERENCE;
let server, chromium, page, work;
const requests = [];  // every address the page asked for
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `check` (which may be async) until it is true, at most `seconds`.
async function waitFor(what, check, seconds = 10) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

async function start() {
  await page.goto(server.url);
  await page.waitForSelector(".win .surface");
  await waitFor("the first picture", () => page.evaluate(() => VankPage.frames > 0));
}
const title = () => page.title();
async function steps() {
  const m = /^vank\s+(\d+)$/.exec(await title());
  return m ? parseInt(m[1], 10) : 0;
}
async function chord(key, ...modifiers) {
  for (const m of modifiers) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of modifiers.reverse()) await page.keyboard.up(m);
}
// Opens a menu of the main window by its title and chooses the item whose label starts
// with `item`, all with the mouse.
async function menu(bar, ...items) {
  const titles = await page.$$(".win .menubar .menutitle");
  for (const t of titles) {
    if ((await t.evaluate((e) => e.textContent)) === bar) {
      await t.click();
      break;
    }
  }
  for (const item of items) {
    const rows = await page.$$(".popup .item");
    let found = false;
    for (const r of rows) {
      const label = await r.evaluate((e) => e.querySelector(".label").textContent);
      if (label.startsWith(item)) {
        await r.hover();
        await r.click();
        found = true;
        break;
      }
    }
    assert.ok(found, `no menu item "${item}"`);
  }
}
// The main window's canvas: size, RGBA bytes (base64 from the page).
async function canvas(which = 0) {
  const shot = await page.evaluate((which) => {
    const c = document.querySelectorAll(".win .surface")[which];
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let s = "";
    for (let i = 0; i < d.length; i += 32768) s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));
    return { width: c.width, height: c.height, data: btoa(s) };
  }, which);
  return { width: shot.width, height: shot.height, rgba: Buffer.from(shot.data, "base64") };
}
function blackBox(picture) {
  let n = 0, left = Infinity, right = -1;
  for (let i = 0; i < picture.width * picture.height; i++) {
    const p = picture.rgba.subarray(i * 4, i * 4 + 3);
    if (p[0] === 0 && p[1] === 0 && p[2] === 0) {
      n++;
      left = Math.min(left, i % picture.width);
      right = Math.max(right, i % picture.width);
    }
  }
  return { black: n, width: right - left + 1 };
}
function differing(a, b) {
  assert.strictEqual(`${a.width}x${a.height}`, `${b.width}x${b.height}`);
  let n = 0;
  for (let i = 0; i < a.width * a.height; i++)
    for (let k = 0; k < 3; k++)
      if (a.rgba[i * 4 + k] !== b.rgba[i * 4 + k]) { n++; break; }
  return n;
}
const dialog = () => page.$(".win.dialog");
const messageText = () => page.$eval(".msgbox .text", (e) => e.textContent).catch(() => null);
// Types `text` into the dialog's control `id`, replacing what it held.
async function typeInto(id, text) {
  const field = await page.$(`.dialog [data-id="${id}"]`);
  await field.click({ clickCount: 3 });
  await page.keyboard.press("End");
  await field.evaluate((e) => e.select());
  await page.keyboard.press("Backspace");
  await page.keyboard.type(text);
}
const fieldValue = (id) => page.$eval(`.dialog [data-id="${id}"]`, (e) => e.value);
async function setSeed(seed) {
  await menu("Settings", "Random Seed");
  await page.waitForSelector(".dialog");
  await typeInto(1056, String(seed));
  await page.keyboard.press("Enter");
  await waitFor("the seed dialog to close", async () => !(await dialog()));
}
function train(args) {
  return execFileSync(vankTrain, ["--quiet", ...args], { encoding: "utf8" });
}
async function downloaded(name) {
  const file = path.join(work, name);
  await waitFor(`the download ${name}`, () => fs.existsSync(file), 10);
  return file;
}

before(async () => {
  assert.ok(site && fs.existsSync(path.join(site, "index.html")), "VANK_SITE names no built site");
  assert.ok(vankTrain && fs.existsSync(vankTrain), "VANK_TRAIN names no vank-train");
  assert.ok(reference && fs.existsSync(reference), "VANK_REFERENCE names no vank_web_reference");
  work = fs.mkdtempSync(path.join(os.tmpdir(), "vank-web-"));
  server = await serve(site);
  chromium = await launch();
  page = await chromium.browser.newPage();
  page.on("pageerror", (e) => { throw new Error(`page error: ${e.message}`); });
  page.on("request", (r) => requests.push(r.url()));
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: work });
  await start();
});

after(async () => {
  // Saving, exporting and loading asked nothing of anyone: only reloads of the page itself.
  const strangers = requests.filter((u) => !u.startsWith(server.url) && !/^(data|blob):/.test(u));
  if (strangers.length) throw new Error(`the page asked for ${strangers.join(", ")}`);
  if (chromium) await chromium.close();
  if (server) await server.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

test("the page asks only its own server for its files, and each of them once", async () => {
  const own = requests.filter((u) => u.startsWith(server.url)).map((u) => u.slice(server.url.length));
  assert.deepStrictEqual(requests.filter((u) => !u.startsWith(server.url) && !u.startsWith("data:")), []);
  assert.deepStrictEqual(own.sort(), ["", "vank.css", "vank.js", "vank.wasm", "vank_page.js"]);
});

test("the page shows the window, its menu bar and the square's outline without a map", async () => {
  assert.strictEqual(await title(), "vank");
  const titles = await page.$$eval(".win .menubar .menutitle", (all) => all.map((e) => e.innerHTML));
  assert.deepStrictEqual(titles, ["<u>F</u>ile", "<u>A</u>ctions", "<u>S</u>ettings",
                                  "<u>V</u>iew", "<u>H</u>elp"]);
  const picture = await canvas();
  assert.strictEqual(`${picture.width}x${picture.height}`, "319x319");
  assert.strictEqual(blackBox(picture).black, 0);
  const at = (x, y) => [...picture.rgba.subarray((y * 319 + x) * 4, (y * 319 + x) * 4 + 3)];
  assert.deepStrictEqual(at(8, 160), [192, 192, 192]);
  assert.deepStrictEqual(at(160, 160), [255, 255, 255]);

  // F10, and Alt pressed and released alone, open the File menu; Esc closes it.
  const hotItem = () => page.$eval(".popup .item.hot .label", (e) => e.textContent).catch(() => null);
  for (const open of [() => page.keyboard.press("F10"), () => page.keyboard.press("Alt")]) {
    await open();
    await waitFor("the File menu", async () => (await hotItem()) === "Load Map...");
    await page.keyboard.press("Escape");
    await waitFor("the menu to close", async () => !(await page.$(".popup")));
  }
});

test("Space starts and stops training, and so does the Actions menu; the title counts", async () => {
  await page.keyboard.press("Space");
  await waitFor("the title to count", async () => (await steps()) >= 3);
  await page.keyboard.press("Space");
  const stopped = await steps();
  await sleep(300);
  const still = await steps();
  assert.ok(still - stopped <= 1, `training went on after Space: ${stopped}, then ${still}`);
  await sleep(300);
  assert.strictEqual(await steps(), still);

  await menu("Actions", "Start Training");
  await waitFor("training from the menu", async () => (await steps()) > still + 2);
  await menu("Actions", "Stop Training");
  const menuStopped = await steps();
  await sleep(400);
  assert.ok((await steps()) - menuStopped <= 1);
});

test("the dialogs take typed values, keep to digits where they must and refuse a bad seed", async () => {
  // Alt+S, then P: the Parameters dialog by its mnemonics.
  await chord("KeyS", "Alt");
  await page.keyboard.press("KeyP");
  await page.waitForSelector(".dialog");
  assert.strictEqual(await page.$eval(".dialog .title-text", (e) => e.textContent), "Parameters...");
  await typeInto(1041, "0.3");
  await page.keyboard.press("Enter");
  await waitFor("Parameters to close", async () => !(await dialog()));
  await menu("Settings", "Parameters");
  await page.waitForSelector(".dialog");
  assert.strictEqual(await fieldValue(1041), "0.3");
  await page.keyboard.press("Escape");
  await waitFor("Parameters to close on Esc", async () => !(await dialog()));

  await menu("Settings", "Random Seed");
  await page.waitForSelector(".dialog");
  await typeInto(1056, "12ab3");
  assert.strictEqual(await fieldValue(1056), "123");
  await typeInto(1056, "99999999999");
  await page.click('.dialog [data-id="1"]');
  await waitFor("the program's message", async () => (await messageText()) !== null);
  assert.strictEqual(await messageText(), "the seed must be a whole number from 0 to 4294967295");
  await page.keyboard.press("Enter");
  await waitFor("the message to close", async () => (await messageText()) === null);
  assert.ok(await dialog(), "the seed dialog closed on a bad seed");
  await typeInto(1056, "42");
  await page.keyboard.press("Enter");
  await waitFor("the seed dialog to close", async () => !(await dialog()));

  // Alt and a button's letter press it, even from a field that takes text.
  await menu("Settings", "Random Seed");
  await page.waitForSelector(".dialog");
  assert.strictEqual(await fieldValue(1056), "42");
  await typeInto(1056, "7");
  await chord("KeyC", "Alt");
  await waitFor("Cancel by its letter", async () => !(await dialog()));
  await menu("Settings", "Random Seed");
  await page.waitForSelector(".dialog");
  assert.strictEqual(await fieldValue(1056), "42", "Cancel kept the typed seed");
  await page.keyboard.press("Escape");
  await waitFor("the seed dialog to close on Esc", async () => !(await dialog()));
});

test("a drag turns the sphere's net exactly as vank-train turns it", async () => {
  await start();
  await setSeed(42);
  await menu("Settings", "Grid/Shape");
  await page.waitForSelector(".dialog");
  await page.select('.dialog [data-id="1024"]', "sphere");
  await page.keyboard.press("Enter");
  await waitFor("Grid/Shape to close", async () => !(await dialog()));
  await chord("KeyI", "Control");
  await waitFor("the net", async () => blackBox(await canvas()).black > 200);

  const before = await canvas();
  const still = path.join(work, "still.png");
  train(["--seed", "42", "--shape", "sphere", "--png", still]);
  assert.strictEqual(differing(before, readPng(still)), 0, "the reset view differs from vank-train's");
  const box = await (await page.$(".win .surface")).boundingBox();
  await page.mouse.move(box.x + 100, box.y + 150);
  await page.mouse.down();
  await page.mouse.move(box.x + 140, box.y + 150);
  await page.mouse.move(box.x + 160, box.y + 150);
  await page.mouse.up();
  await waitFor("the turned picture", async () => differing(before, await canvas()) > 500);
  await sleep(200);
  const turned = await canvas();

  // The drag turns by 64 degrees per half width of the pattern square, which the window
  // draws one pixel wider than its client area: 60 pixels of (320 - 1) * 0.476.
  const degrees = 60 * (64 / ((320 - 1) * 0.476));
  const png = path.join(work, "turned.png");
  train(["--seed", "42", "--shape", "sphere", "--tilt", "0", "--turn", String(degrees),
         "--png", png]);
  const linux = readPng(png);
  assert.strictEqual(differing(turned, linux), 0, "the page's picture differs from vank-train's");

  // Export Picture hands the same picture over as a download.
  await menu("File", "Export Picture");
  await page.waitForSelector(".chooser .name");
  await page.$eval(".chooser .name", (e) => { e.value = "turned"; });
  await page.click(".chooser .ok");
  assert.strictEqual(differing(readPng(await downloaded("turned.png")), linux), 0);

  // One finger drags as the left button: the same drag by touch gives the same picture.
  await page.keyboard.press("Home");
  await waitFor("the reset view", async () => differing(before, await canvas()) === 0);
  await page.touchscreen.touchStart(box.x + 100, box.y + 150);
  await page.touchscreen.touchMove(box.x + 130, box.y + 150);
  await page.touchscreen.touchMove(box.x + 160, box.y + 150);
  await page.touchscreen.touchEnd();
  await waitFor("the touch drag", async () => differing(turned, await canvas()) === 0);
});

test("two fingers drag as the right button; the wheel moves the view", async () => {
  // A right drag moves the eye along its line of sight; a wheel notch does too.
  await page.keyboard.press("Home");
  await sleep(100);
  const reset = await canvas();
  const box = await (await page.$(".win .surface")).boundingBox();
  const cdp = await page.createCDPSession();
  const fingers = (dy) => [{ x: box.x + 120, y: box.y + 120 + dy, id: 1 },
                           { x: box.x + 180, y: box.y + 120 + dy, id: 2 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers(0).slice(0, 1) });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers(0) });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: fingers(30) });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await waitFor("the two-finger drag", async () => differing(reset, await canvas()) > 200);
  await sleep(100);
  const fingered = await canvas();

  await page.keyboard.press("Home");
  await waitFor("the reset view", async () => differing(reset, await canvas()) === 0);
  await page.mouse.move(box.x + 150, box.y + 120);
  await page.mouse.down({ button: "right" });
  await page.mouse.move(box.x + 150, box.y + 150);
  await page.mouse.up({ button: "right" });
  await waitFor("the right drag", async () => differing(fingered, await canvas()) === 0);

  await page.keyboard.press("Home");
  await waitFor("the reset view", async () => differing(reset, await canvas()) === 0);
  await page.mouse.move(box.x + 150, box.y + 150);
  await page.mouse.wheel({ deltaY: 100 });
  await waitFor("the wheel", async () => differing(reset, await canvas()) > 200);
});

test("Save Map downloads the map vank-train makes; Load Map brings it back", async () => {
  // Batches of 100 steps a millisecond apart, then single steps: the page's map must be
  // vank-train's for the same seed and count, bit for bit, whichever way it was trained.
  await start();
  await setSeed(7);
  await menu("Settings", "Grid/Shape");
  await page.waitForSelector(".dialog");
  await page.select('.dialog [data-id="1024"]', "sphere");
  await page.keyboard.press("Enter");
  await waitFor("Grid/Shape to close", async () => !(await dialog()));
  await menu("Settings", "Parameters");
  await page.waitForSelector(".dialog");
  await typeInto(1046, "100");
  await typeInto(1047, "0.001");
  await page.keyboard.press("Enter");
  await waitFor("Parameters to close", async () => !(await dialog()));
  await chord("KeyI", "Control");
  await page.keyboard.press("Space");
  await waitFor("2000 steps", async () => (await steps()) >= 2000, 30);
  await page.keyboard.press("Space");
  await sleep(100);
  const trainedSteps = (await steps()) + 3;
  for (let i = 0; i < 3; i++) await page.keyboard.press("F8");
  await waitFor("three single steps", async () => (await steps()) === trainedSteps);
  const trained = await canvas();

  await chord("KeyS", "Control");
  await page.waitForSelector(".chooser .name");
  assert.strictEqual(await page.$eval(".chooser .title-text", (e) => e.textContent), "Save Map...");
  await page.$eval(".chooser .name", (e) => { e.value = ""; });
  await page.type(".chooser .name", "web-map");
  await page.keyboard.press("Enter");
  const saved = await downloaded("web-map.som");

  const linux = path.join(work, "linux.som");
  train(["--seed", "7", "--shape", "sphere", "--steps", String(trainedSteps), "--out", linux]);
  assert.ok(fs.readFileSync(saved).equals(fs.readFileSync(linux)),
            "the page's map differs from vank-train's");
  train(["--load", saved, "--out", path.join(work, "reloaded.som")]);
  assert.ok(fs.readFileSync(path.join(work, "reloaded.som")).equals(fs.readFileSync(linux)));

  await start();
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }),
                                       chord("KeyO", "Control")]);
  await chooser.accept([saved]);
  await waitFor("the loaded map", async () => blackBox(await canvas()).black > 0);
  await sleep(200);
  const picture = path.join(work, "loaded.png");
  train(["--load", saved, "--png", picture]);
  assert.strictEqual(differing(readPng(picture), await canvas()), 0, "the loaded map looks different");
  assert.notStrictEqual(differing(trained, await canvas()), 0, "the single step's marks stayed");
});

test("a preset trains and its net unfolds over the square", async () => {
  await start();
  await setSeed(3);
  await menu("Settings", "Presets", "Quick demo");
  await page.keyboard.press("Space");
  await waitFor("3000 steps", async () => (await steps()) >= 3000, 30);
  await page.keyboard.press("Space");
  await sleep(100);
  const net = blackBox(await canvas());
  // Fresh weights lie within the middle half of the square (about 150 pixels wide);
  // unfolded, the net spreads over most of its 303 pixels.
  assert.ok(net.width > 200, `the net spans only ${net.width} pixels`);
  // And the flat map trained in batches is vank-train's for the preset, seed and count.
  const count = await steps();
  await chord("KeyS", "Control");
  await page.waitForSelector(".chooser .name");
  await page.$eval(".chooser .name", (e) => { e.value = "quick"; });
  await page.keyboard.press("Enter");
  const linux = path.join(work, "quick-linux.som");
  train(["--preset", "quick", "--seed", "3", "--steps", String(count), "--out", linux]);
  assert.ok(fs.readFileSync(await downloaded("quick.som")).equals(fs.readFileSync(linux)),
            "the preset's map differs from vank-train's");
});

test("Load Points trains on the user's file, and a data set's preset on the page's own", async () => {
  await start();
  await setSeed(9);
  await menu("Settings", "Parameters");
  await page.waitForSelector(".dialog");
  await typeInto(1046, "100");
  await typeInto(1047, "0.001");
  await page.keyboard.press("Enter");
  await waitFor("Parameters to close", async () => !(await dialog()));
  const points = path.join(__dirname, "..", "..", "examples", "data", "ring.csv");
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }),
                                       menu("File", "Load Points")]);
  await chooser.accept([points]);
  await waitFor("the points to load", async () => !(await page.$(".chooser")));
  await chord("KeyI", "Control");
  await page.keyboard.press("Space");
  await waitFor("500 steps", async () => (await steps()) >= 500, 30);
  await page.keyboard.press("Space");
  await sleep(100);
  const count = await steps();
  const png = path.join(work, "points.png");
  train(["--points", points, "--seed", "9", "--steps", String(count), "--png", png]);
  assert.strictEqual(differing(readPng(png), await canvas()), 0, "the points' map differs");

  await start();
  await menu("Settings", "Presets", "Ring");
  await page.keyboard.press("Space");
  await waitFor("the ring's training", async () => (await steps()) >= 1000, 30);
  await page.keyboard.press("Space");
  assert.strictEqual(await messageText(), null);
  assert.ok(blackBox(await canvas()).black > 300, "no net over the ring");

  // A file that is not right: the message names it and its line, and the map stays.
  const before = await canvas();
  const bad = path.join(work, "bad.csv");
  fs.writeFileSync(bad, "1 2\n3\n");
  const [refused] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }),
                                       menu("File", "Load Points")]);
  await refused.accept([bad]);
  await waitFor("the message about bad.csv", async () => (await messageText()) !== null);
  assert.match(await messageText(), /bad\.csv, line 2:\s*1 value, but line 1 has 2/);
  await page.keyboard.press("Enter");
  await waitFor("the message to close", async () => (await messageText()) === null);
  assert.strictEqual(differing(before, await canvas()), 0, "a refused file changed the map");
});

test("Save Timeline downloads the run vank-train continues; Open Timeline shows its snapshots", async () => {
  await start();
  await setSeed(4);
  await menu("Settings", "Parameters");
  await page.waitForSelector(".dialog");
  await typeInto(1046, "100");
  await typeInto(1047, "0.001");
  await page.keyboard.press("Enter");
  await waitFor("Parameters to close", async () => !(await dialog()));
  await menu("View", "Timeline");
  await chord("KeyI", "Control");
  await page.keyboard.press("Space");
  await waitFor("2000 steps", async () => (await steps()) >= 2000, 30);
  await page.keyboard.press("Space");
  await sleep(100);
  const count = await steps();
  const save = async (item, name) => {
    await menu("File", item);
    await page.waitForSelector(".chooser .name");
    await page.$eval(".chooser .name", (e, n) => { e.value = n; }, name);
    await page.keyboard.press("Enter");
  };
  await save("Save Timeline", "run");
  const timeline = await downloaded("run.vtl");
  await save("Save Map", "live");
  const live = await downloaded("live.som");
  const continued = path.join(work, "continued.som");
  train(["--load-timeline", timeline, "--steps", "0", "--out", continued]);
  assert.ok(fs.readFileSync(continued).equals(fs.readFileSync(live)),
            "the timeline's last snapshot is not the map the page saved");

  await start();
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }),
                                       menu("File", "Open Timeline")]);
  await chooser.accept([timeline]);
  await waitFor("the timeline's last step", async () => (await steps()) === count);
  await menu("View", "Timeline");
  await page.keyboard.press("ArrowLeft");
  await waitFor("an earlier snapshot", async () => (await steps()) < count);
});

test("F1 opens the Quick Guide with its scroll bar; the wheel and the bar scroll it", async () => {
  await page.keyboard.press("F1");
  await waitFor("the Quick Guide", async () => (await page.$$(".win .vscroll")).length === 1);
  const guide = (await page.$$(".win .surface")).length - 1;
  const first = await canvas(guide);
  const bar = await (await page.$(".win .vscroll")).boundingBox();
  await page.mouse.click(bar.x + 8, bar.y + bar.height * 0.75);
  await waitFor("a page down", async () => differing(first, await canvas(guide)) > 500);
  const paged = await canvas(guide);
  const text = await (await page.$$(".win .surface"))[guide].boundingBox();
  await page.mouse.move(text.x + 100, text.y + 100);
  await page.mouse.wheel({ deltaY: -100 });
  await waitFor("the wheel to scroll back", async () => differing(paged, await canvas(guide)) > 500);
  await page.keyboard.press("F1");
  await waitFor("the guide to close", async () => (await page.$$(".win .vscroll")).length === 0);
});

test("the Statistics and Lattice windows show what the Linux build shows", async () => {
  // Every command while training stands measures the map, so the same commands give the
  // same history: each picture must be the reference's pixel for pixel. Side windows fit
  // themselves to the screen, the page's viewport here: the headless backend's 1024 x 768.
  const viewport = page.viewport();
  await page.setViewport({ width: 1024, height: 768 });
  await start();
  await setSeed(11);
  await chord("KeyI", "Control");
  await menu("View", "Statistics");
  await menu("View", "Lattice");
  await waitFor("the side windows", async () =>
    (await page.$$eval(".win .title-text", (all) => all.map((e) => e.textContent)))
      .slice(1).join("|") === "vank statistics|vank lattice");
  for (let i = 0; i < 4; i++) await page.keyboard.press("F8");
  await waitFor("four single steps", async () => (await steps()) === 4);
  const statistics = path.join(work, "statistics.png"), lattice = path.join(work, "lattice.png");
  execFileSync(reference, ["11", "4", statistics, lattice]);
  await waitFor("the figures", async () => differing(readPng(statistics), await canvas(1)) === 0);
  await waitFor("the lattice", async () => differing(readPng(lattice), await canvas(2)) === 0);
  await page.setViewport(viewport);
});

test("the corner resizes the window, whose picture follows; F11 and Esc; Ctrl+Q ends the program", async () => {
  await start();
  await setSeed(5);
  await chord("KeyI", "Control");
  const grip = await (await page.$(".win .grip")).boundingBox();
  const gx = Math.round(grip.x + grip.width / 2), gy = Math.round(grip.y + grip.height / 2);
  await page.mouse.move(gx, gy);
  await page.mouse.down();
  await page.mouse.move(gx + 100, gy + 50);
  await page.mouse.up();
  await waitFor("the new size", async () => {
    const c = await canvas();
    return c.width === 419 && c.height === 369;
  });
  const png = path.join(work, "resized.png");
  train(["--seed", "5", "--view", "419x369", "--png", png]);
  await waitFor("the picture at the new size", async () =>
    differing(readPng(png), await canvas()) === 0);

  // F11 makes the window cover the page below its menu bar; Esc gives its place back.
  await page.keyboard.press("F11");
  const viewport = page.viewport();
  await waitFor("full screen", async () => {
    const c = await canvas();
    return c.width === viewport.width && c.height === viewport.height - 25;
  });
  const bar = await (await page.$(".win .menubar")).boundingBox();
  assert.deepStrictEqual([bar.x, bar.y], [0, 0]);
  await page.keyboard.press("Escape");
  await waitFor("the window's own size again", async () => (await canvas()).width === 419);

  await chord("KeyQ", "Control");
  await waitFor("the end", () => page.$eval("#ended", (e) => e.style.display === "block"));
  assert.strictEqual((await page.$$(".win")).length, 0);
});
