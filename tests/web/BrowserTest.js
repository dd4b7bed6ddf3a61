// The browser build played in headless Chromium at a phone's landscape viewport with touch:
// the title is drawn, a tap on the start button opens the level menu, and the progress the
// game saved is still there after a reload. Prints what the page weighs and how soon its
// first frame came; those are measurements, not pass marks.
//   node BrowserTest.js WEB_FOLDER
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { decodePng } = require('./Png.js');

const SKIP = 77;
const CHROMIUM = process.env.LAWNKEEP_CHROMIUM || '/usr/bin/chromium';
// A phone held sideways, in CSS pixels.
const PHONE = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true,
                isLandscape: true };
// Where the buttons are on that phone: the game letterboxes a 16:9 view into the page
// (75 pixels of bars each side) and lays its UI out on it.
const TAP = {
  titleStart: { x: 422, y: 242 },
  levelOne: { x: 147, y: 160 },
  randomSeeds: { x: 421, y: 317 },
  seedsStart: { x: 550, y: 317 },
  titleQuit: { x: 422, y: 310 },
};
const FIRST_SUN = 50;
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

const webFolder = path.resolve(process.argv[2] || '');
if (!fs.existsSync(path.join(webFolder, 'index.html'))) {
  console.log(`skipped: no browser build in ${webFolder} (scripts/build-web makes it)`);
  process.exit(SKIP);
}
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (error) {
  console.error('puppeteer-core is missing: scripts/build-web installs it in build/web-deps/node');
  process.exit(1);
}

// The build folder on the loopback interface, counting the bytes each page load fetches.
function serve(folder) {
  const served = { bytes: 0, files: [] };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const body = fs.readFileSync(file);
    served.bytes += body.length;
    served.files.push(name);
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                              'Content-Length': body.length, 'Cache-Control': 'no-store' });
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, served, port: server.address().port }));
  });
}

async function screenshot(page) {
  return decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
}

function distinctColours(picture, step) {
  const colours = new Set();
  for (let y = 0; y < picture.height; y += step) {
    for (let x = 0; x < picture.width; x += step) colours.add(picture.pixel(x, y).join(','));
  }
  return colours.size;
}

function differingShare(a, b, step) {
  let differing = 0, total = 0;
  for (let y = 0; y < a.height; y += step) {
    for (let x = 0; x < a.width; x += step) {
      const p = a.pixel(x, y), q = b.pixel(x, y);
      if (Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]) > 30) ++differing;
      ++total;
    }
  }
  return differing / total;
}

// The saves as the page's IndexedDB holds them, not the game's in-memory copy. Never creates
// the database and always closes it: an open connection would block the game's own opening.
function storedSaves(page, file = '/data/prefs.json') {
  return page.evaluate((file) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onupgradeneeded = () => open.transaction.abort();
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(file);
      get.onerror = () => { db.close(); reject(get.error); };
      get.onsuccess = () => {
        db.close();
        resolve(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
      };
    };
  }), file);
}

async function waitForStored(page, file, text) {
  const until = Date.now() + 5000;
  let stored;
  while (Date.now() < until) {
    stored = await storedSaves(page, file);
    if (stored === text) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`IndexedDB holds ${JSON.stringify(stored)} for ${file}, not ${JSON.stringify(text)}`);
}

// The sun balance in IndexedDB once it satisfies the wish.
async function waitForSavedSun(page, wish, timeout) {
  const until = Date.now() + timeout;
  let amount;
  while (Date.now() < until) {
    const saved = await storedSaves(page);
    amount = saved ? JSON.parse(saved).int?.Resource_Sunlight : undefined;
    if (amount !== undefined && wish(amount)) return amount;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  assert.fail(`the saved sun balance stayed at ${amount}`);
}

async function load(page, url, served, log) {
  served.bytes = 0;
  served.files = [];
  log.length = 0;
  await (page.url() === url ? page.reload({ waitUntil: 'load' }) : page.goto(url, { waitUntil: 'load' }));
  await page.waitForFunction(() => window.lawnkeepFirstFrameAt !== undefined, { timeout: 30000 });
  const firstFrame = await page.evaluate(() => window.lawnkeepFirstFrameAt);
  // A few frames more, so the title has been drawn, not only the first clear.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  return { firstFrame };
}

async function waitForLog(log, text, timeout) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    if (log.some((line) => line.includes(text))) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`the page never logged "${text}"; it logged:\n${log.join('\n')}`);
}

async function main() {
  const { server, served, port } = await serve(webFolder);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lawnkeep-web-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=user-gesture-required'],
  });
  const log = [];
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    page.on('console', (message) => log.push(message.text()));
    page.on('pageerror', (error) => log.push(`page error: ${error.message}`));
    const url = `http://127.0.0.1:${port}/`;

    // The title: the game's picture fills the view, not a loading cover or a blank canvas.
    const first = await load(page, url, served, log);
    console.log(`measured: ${(served.bytes / 1e6).toFixed(2)} MB transferred ` +
                `(${served.files.join(', ')}); first frame ${first.firstFrame.toFixed(0)} ms after navigation`);
    assert.ok(served.files.includes('/index.data'), `the content was not fetched: ${served.files}`);
    const title = await screenshot(page);
    assert.ok(distinctColours(title, 8) > 20, 'the title looks blank');
    const [r, g, b] = title.pixel(PHONE.width / 2, 10);
    assert.ok(r + g + b > 60, `the view's top edge is dark (${r}, ${g}, ${b}): no title drawn`);
    // Letterboxed: the page is wider than 16:9, so black bars stand at both sides.
    for (const x of [10, PHONE.width - 10]) {
      assert.deepEqual(title.pixel(x, PHONE.height / 2), [0, 0, 0], `no bar at x ${x}`);
    }
    // The loading cover followed the download to its end and made way for the game.
    assert.equal(await page.$eval('#fill', (e) => e.style.width), '100%');
    assert.equal(await page.$eval('#loading', (e) => getComputedStyle(e).display), 'none');
    assert.equal(await page.$eval('#rotate', (e) => getComputedStyle(e).display), 'none');
    // Headless Chromium lets sound start without a gesture; a phone does not. Hold it as a
    // phone would, so the tap below has to start it.
    assert.ok(await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
                                        Module.SDL2.audioContext.suspend().then(() => true)),
              'the game opened no sound');

    // A tap on the start button opens the level menu, and the first touch starts the sound.
    await page.touchscreen.tap(TAP.titleStart.x, TAP.titleStart.y);
    await waitForLog(log, '游戏状态变更为: LevelSelect', 5000);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const menu = await screenshot(page);
    assert.ok(differingShare(title, menu, 8) > 0.05, 'the level menu looks like the title');
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'running');

    // Level 1 drops sun that flies to the counter by itself; the balance is saved as it grows
    // and each save is copied to IndexedDB.
    await page.touchscreen.tap(TAP.levelOne.x, TAP.levelOne.y);
    await waitForLog(log, '关卡加载完成', 5000);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await page.touchscreen.tap(TAP.randomSeeds.x, TAP.randomSeeds.y);
    await new Promise((resolve) => setTimeout(resolve, 500));
    await page.touchscreen.tap(TAP.seedsStart.x, TAP.seedsStart.y);
    const sun = await waitForSavedSun(page, (amount) => amount > FIRST_SUN, 30000);

    // After a reload the game starts from that balance: its own first saves keep it.
    await load(page, url, served, log);
    const reloaded = JSON.parse(await page.evaluate(
      () => new TextDecoder().decode(FS.readFile('/data/prefs.json'))));
    assert.equal(reloaded.int.Resource_Sunlight, sun, 'the reloaded game lost the sun balance');
    await waitForSavedSun(page, (amount) => amount === sun, 5000);
    console.log(`saved progress kept across the reload: ${sun} sun`);

    // Two saves within one millisecond (the clock held still) both reach IndexedDB.
    await page.evaluate(() => {
      const now = Date.now();
      window.realDateNow = Date.now;
      Date.now = () => now;
      FS.writeFile('/data/probe', 'first');
      Module.lawnkeepSyncSaves();
    });
    await waitForStored(page, '/data/probe', 'first');
    await page.evaluate(() => { FS.writeFile('/data/probe', 'second'); Module.lawnkeepSyncSaves(); });
    await waitForStored(page, '/data/probe', 'second');
    await page.evaluate(() => { Date.now = window.realDateNow; });
    await page.evaluate(() => { FS.unlink('/data/probe'); Module.lawnkeepSyncSaves(); });

    // The title's quit button ends the game; the page says so instead of freezing.
    await page.touchscreen.tap(TAP.titleQuit.x, TAP.titleQuit.y);
    await page.waitForFunction(
      () => getComputedStyle(document.getElementById('stopped')).display === 'flex', { timeout: 5000 });

    // Held upright, the page asks to turn the phone.
    await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: false });
    assert.equal(await page.$eval('#rotate', (e) => getComputedStyle(e).display), 'flex');
  } catch (error) {
    console.error(`page log:\n${log.join('\n')}`);
    throw error;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then(() => console.log('passed'), (error) => {
  console.error(error);
  process.exit(1);
});
