// The browser build in Chromium, headless, driven by playwright-core: the page opened from
// file:// and from a static server on 127.0.0.1 shows what the native program draws, pixel
// for pixel, runs at 70 passes a second on the page's own clock, ends on a keystroke (and on
// a tap) and not on the browser's keys, loads dropped and picked textures through the same
// loader, and logs nothing on the console. It also takes the README's picture of the page.
//
// Environment: TEXSPIN_PAGE (build-web/texspin.html), TEXSPIN_EXE (the native program),
// TEXSPIN_SOURCE_DIR (the source tree), TEXSPIN_WORK_DIR (a scratch folder).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { accessSync, constants, existsSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

import { readIndexedPng } from './png.mjs';

const pagePath = process.env.TEXSPIN_PAGE;
const exe = process.env.TEXSPIN_EXE;
const sourceDir = process.env.TEXSPIN_SOURCE_DIR;
const workDir = process.env.TEXSPIN_WORK_DIR;
for (const [name, value] of Object.entries({ pagePath, exe, sourceDir, workDir }))
  assert.ok(value, `${name} is not set`);
assert.ok(existsSync(pagePath), `${pagePath} is missing: make web builds it`);
const assetsDir = join(sourceDir, 'assets');
const corpusDir = join(sourceDir, 'fuzz', 'corpus', 'pcx');

// Chromium from the PATH (Debian's), quiet: the network is closed, and nothing of the
// browser's own may fetch or report anything.
function findChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not in this folder
      }
    }
  }
  throw new Error('no chromium on the PATH');
}
const browserArgs = [
  '--disable-background-networking', '--disable-component-update', '--disable-default-apps',
  '--disable-domain-reliability', '--disable-sync', '--no-first-run', '--no-default-browser-check',
  '--disable-features=Translate,MediaRouter,OptimizationHints', '--metrics-recording-only',
  '--password-store=basic', '--use-mock-keychain',
];

function native(args, cwd) {
  const run = spawnSync(exe, args, { cwd, encoding: 'utf8' });
  assert.equal(run.status, 0, `texspin ${args.join(' ')}: ${run.stderr}`);
  return run.stderr;
}

// The native frame --frame X,Y,Z draws, in RGBA.
const frameCache = new Map();
function nativeFrame(angles) {
  const key = angles.join(',');
  if (!frameCache.has(key)) {
    const file = join(workDir, `frame-${angles.join('-')}.png`);
    native(['--frame', key, '--output', file], assetsDir);
    frameCache.set(key, readIndexedPng(file).rgba);
  }
  return frameCache.get(key);
}

// The first frames of the native --headless --seed 7 loop, in RGBA, and its warning.
function nativeDump(name, textureArgs, cwd, frames) {
  const dir = join(workDir, `dump-${name}`);
  rmSync(dir, { recursive: true, force: true });
  const stderr = native(['--headless', '--seed', '7', '--frames', String(frames), '--dump', dir,
                         ...textureArgs], cwd);
  const list = [];
  for (let i = 0; i < frames; ++i)
    list.push(readIndexedPng(join(dir, `frame-${String(i).padStart(5, '0')}.png`)).rgba);
  return { frames: list, warning: stderr.trim() };
}

function sameFrame(actual, expected, what) {
  assert.equal(actual.length, expected.length, `${what}: size`);
  if (actual.equals(expected)) return;
  let differing = 0, first = -1;
  for (let i = 0; i < actual.length; i += 4) {
    if (actual.readUInt32BE(i) !== expected.readUInt32BE(i)) {
      ++differing;
      if (first < 0) first = i / 4;
    }
  }
  assert.fail(`${what}: ${differing} pixels differ, the first at x ${first % 320}, y ` +
              `${Math.floor(first / 320)}`);
}

let browser;
let server;
let httpBase;

before(async () => {
  mkdirSync(workDir, { recursive: true });
  browser = await chromium.launch({ executablePath: findChromium(), args: browserArgs });
  // The page's own folder, nothing else; every other path is a 404 (and would show up as a
  // failed request).
  const html = readFileSync(pagePath);
  server = createServer((request, response) => {
    if (request.method === 'GET' && new URL(request.url, 'http://x').pathname === '/texspin.html') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(html);
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  httpBase = `http://127.0.0.1:${server.address().port}/texspin.html`;
});

after(async () => {
  if (browser) await browser.close();
  if (server) await new Promise((resolve) => server.close(resolve));
});

const origins = {
  file: () => pathToFileURL(pagePath).href,
  http: () => httpBase,
};

// Polls from node: with the page's clock faked and paused, the page's own timers stand still.
// The minute is only a safety net for a page that never gets there: a loaded machine may take
// seconds.
async function until(page, predicate, arg, what) {
  const deadline = Date.now() + 60000;
  while (Date.now() < deadline) {
    if (await page.evaluate(predicate, arg)) return;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.fail(`timed out waiting for ${what}`);
}

// A fresh context and page at the URL; every console error or warning, page error and failed
// request is noted, and closePage insists that there were none.
async function openPage(url, { viewport = { width: 800, height: 500 }, scale = 1, fakeClock = false,
                               hasTouch = false } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: scale, hasTouch });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(`${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`failed request: ${r.url()}`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`${r.status()}: ${r.url()}`);
  });
  if (fakeClock) {
    await page.clock.install({ time: 0 });
    await page.clock.pauseAt(1000);
    // The time stamp of every refresh, for tests that count passes against them.
    await page.addInitScript(() => {
      const original = window.requestAnimationFrame.bind(window);
      window.refreshTimes = [];
      window.requestAnimationFrame = (callback) =>
        original((time) => {
          window.refreshTimes.push(time);
          callback(time);
        });
    });
  }
  await page.goto(url);
  await until(page, () => window.texspin && window.texspin.ready(), null, 'the program');
  return { context, page, problems };
}

async function closePage({ context, problems }) {
  await context.close();
  assert.deepEqual(problems, [], 'console errors, warnings or failed requests');
}

// The frame canvas's pixels, RGBA.
async function canvasFrame(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('frame');
    const data = canvas.getContext('2d', { willReadFrequently: true })
      .getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 8192)
      text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

const passes = (page) => page.evaluate(() => window.texspin.passes());
const endedShown = (page) => page.evaluate(() => !document.getElementById('ended').hidden);
const messageText = (page) => page.evaluate(() => document.getElementById('message').textContent);
const isBlack = (frame) => frame.every((v, i) => (i % 4 === 3 ? v === 255 : v === 0));

// Steps the faked clock refresh by refresh (16 ms each) and checks that the canvas always
// shows the latest of the native frames; the first nine refreshes run one pass each.
async function expectNativeFrames(page, expected, what) {
  const seen = [];
  for (let refresh = 0; refresh < 2 * expected.length; ++refresh) {
    await page.clock.runFor(16);
    const count = await passes(page);
    if (count > expected.length) break;
    seen.push(count);
    sameFrame(await canvasFrame(page), expected[count - 1], `${what}, frame ${count - 1}`);
  }
  assert.ok(seen.length >= 0.8 * expected.length, `${what}: ${seen.length} refreshes shown`);
  assert.deepEqual(seen.slice(0, 9), [1, 2, 3, 4, 5, 6, 7, 8, 9], `${what}: passes per refresh`);
}

const triples = [[0, 0, 0], [45, 30, 10], [90, 0, 0], [0, 90, 0], [123, 234, 345],
                 [180, 91, 7], [359, 1, 200], [360, 360, 360]];

for (const [originName, originUrl] of Object.entries(origins)) {
  describe(`page from ${originName}`, () => {
    test('?frame=X,Y,Z equals the native --frame picture', async () => {
      for (const angles of triples) {
        const opened = await openPage(`${originUrl()}?frame=${angles.join(',')}`);
        sameFrame(await canvasFrame(opened.page), nativeFrame(angles), `frame ${angles}`);
        assert.equal(await passes(opened.page), 0, 'a still frame runs no loop');
        assert.equal(await messageText(opened.page), '');
        await closePage(opened);
      }
    });

    test('?seed=7: the native frames in order, 70 passes a second', async () => {
      const dump = nativeDump('seed-7', [], assetsDir, 60);
      const opened = await openPage(`${originUrl()}?seed=7`, { fakeClock: true });
      const { page } = opened;
      assert.equal(await passes(page), 0, 'no pass before the first animation frame');
      await expectNativeFrames(page, dump.frames, 'seed 7');
      await closePage(opened);

      // Each refresh runs every pass due by its time stamp: after the first pass, one more
      // every 1/70 s, so 70 more once a second has gone by; ten seconds later 700 more (one
      // either way, as the 16 ms refreshes fall).
      const timed = await openPage(`${originUrl()}?seed=7`, { fakeClock: true });
      const refresh = () =>
        timed.page.evaluate(() => [window.refreshTimes.at(-1), window.texspin.passes()]);
      await timed.page.clock.runFor(16);
      const [first, firstCount] = await refresh();
      assert.equal(firstCount, 1);
      let count = 1;
      for (let elapsed = 0; elapsed < 1000;) {
        await timed.page.clock.runFor(16);
        const [time, now] = await refresh();
        elapsed = time - first;
        count = now;
        assert.equal(count, 1 + Math.floor((elapsed * 70) / 1000), `passes after ${elapsed} ms`);
      }
      assert.equal(count, 71, 'passes once a second has gone by');
      await timed.page.clock.runFor(10000);
      const tenMore = (await passes(timed.page)) - count;
      assert.ok(Math.abs(tenMore - 700) <= 1, `${tenMore} passes in ten seconds`);
      // ?fps=N as --fps.
      await closePage(timed);
      const slow = await openPage(`${originUrl()}?seed=7&fps=20`, { fakeClock: true });
      await slow.page.clock.runFor(16);
      const [slowFirst] = await slow.page.evaluate(() => [window.refreshTimes.at(-1)]);
      await slow.page.clock.runFor(1000);
      const [slowTime, slowCount] = await slow.page.evaluate(
        () => [window.refreshTimes.at(-1), window.texspin.passes()]);
      assert.ok(slowTime - slowFirst >= 984, `${slowTime - slowFirst} ms of refreshes`);
      assert.equal(slowCount, 1 + Math.floor(((slowTime - slowFirst) * 20) / 1000));
      await closePage(slow);
    });

    test('a stall runs a quarter second at most; a hidden page stops the clock', async () => {
      const opened = await openPage(`${originUrl()}?seed=7`, { fakeClock: true });
      const { page } = opened;
      await page.clock.runFor(16);
      // From the next refresh on, the browser's time stamps are five seconds later than the
      // clock's: a stall of five seconds, after which 17 passes run, no more.
      await page.evaluate(() => {
        const original = window.requestAnimationFrame;
        window.requestAnimationFrame = (callback) => original((time) => callback(time + 5000));
      });
      await page.clock.runFor(16); // the refresh asked for before the stall
      assert.equal(await passes(page), 2);
      await page.clock.runFor(16);
      assert.equal(await passes(page), 2 + 17);
      await page.clock.runFor(16);
      assert.equal(await passes(page), 2 + 17 + 1, 'on the clock again after the stall');
      await page.evaluate(() => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      const hiddenAt = await passes(page);
      await page.clock.runFor(3000);
      assert.equal(await passes(page), hiddenAt, 'passes while hidden');
      await page.evaluate(() => {
        delete document.hidden;
        delete document.visibilityState;
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await page.clock.runFor(16);
      assert.equal(await passes(page), hiddenAt, 'no catching up when shown again');
      await page.clock.runFor(160);
      assert.ok((await passes(page)) > hiddenAt, 'runs again once shown');
      await closePage(opened);
    });

    test('a keystroke ends it and the page offers to run again; browser keys do not', async () => {
      const opened = await openPage(`${originUrl()}?seed=7`);
      const { page } = opened;
      await page.evaluate(() => {
        window.keyLog = [];
        window.addEventListener('keydown', (e) => window.keyLog.push([e.code, e.defaultPrevented]));
      });
      await until(page, () => window.texspin.passes() > 5, null, 'passes');
      for (const key of ['Shift', 'F5', 'Control+R', 'Alt', 'F11', 'Control+Equal'])
        await page.keyboard.press(key);
      const before = await passes(page);
      await until(page, (n) => window.texspin.passes() > n + 5, before, 'passes after the keys');
      assert.equal(await endedShown(page), false);
      await page.keyboard.press('KeyA');
      await until(page, () => !document.getElementById('ended').hidden, null, 'the end');
      const ended = await passes(page);
      assert.ok(isBlack(await canvasFrame(page)), 'the picture has gone');
      await page.waitForTimeout(200);
      assert.equal(await passes(page), ended, 'no pass after the keystroke');
      const log = await page.evaluate(() => window.keyLog);
      for (const [code, prevented] of log)
        assert.equal(prevented, code === 'KeyA', `${code} default prevented: ${prevented}`);
      assert.ok(log.some(([code]) => code === 'F5'));
      // Keys after the end are the browser's again.
      await page.keyboard.press('KeyB');
      assert.deepEqual((await page.evaluate(() => window.keyLog)).at(-1), ['KeyB', false]);

      await page.click('#again');
      await until(page, () => window.texspin.passes() > 3, null, 'passes after run again');
      assert.equal(await endedShown(page), false);
      assert.ok(!isBlack(await canvasFrame(page)), 'the picture is back');
      await closePage(opened);
    });

    test('a damaged PCX, dropped or picked: the native warning and frames', async () => {
      const cases = [
        { file: 'header-only.pcx', via: 'drop' },
        { file: 'truncated.pcx', via: 'picker' },
        { file: 'ends-on-c0.pcx', via: 'drop' },
      ];
      for (const { file, via } of cases) {
        const dump = nativeDump(file, ['--texture', file], corpusDir, 12);
        const opened = await openPage(`${originUrl()}?seed=7`, { fakeClock: true });
        const { page } = opened;
        await page.clock.runFor(16 * 20);
        if (via === 'drop') {
          const bytes = [...readFileSync(join(corpusDir, file))];
          const transfer = await page.evaluateHandle(({ data, name }) => {
            const dt = new DataTransfer();
            dt.items.add(new File([new Uint8Array(data)], name));
            return dt;
          }, { data: bytes, name: file });
          await page.dispatchEvent('#stage', 'drop', { dataTransfer: transfer });
        } else {
          await page.setInputFiles('#texture', join(corpusDir, file));
        }
        await until(page, () => window.texspin.passes() === 0, null, `the restart with ${file}`);
        assert.equal(await messageText(page), dump.warning, `${file}: the warning`);
        await expectNativeFrames(page, dump.frames, file);
        await closePage(opened);
      }
      // And a good texture afterwards takes the warning away.
      const opened = await openPage(`${originUrl()}?seed=7`);
      await opened.page.setInputFiles('#texture', join(corpusDir, 'header-only.pcx'));
      await until(opened.page, () => document.getElementById('message').textContent !== '', null,
                  'the warning');
      await opened.page.setInputFiles('#texture', join(assetsDir, 's_brivel.pcx'));
      await until(opened.page, () => document.getElementById('message').textContent === '', null,
                  'the warning to go');
      await until(opened.page, () => window.texspin.passes() > 3, null, 'passes');
      await closePage(opened);
    });
  });
}

describe('the page on screen', () => {
  test('crisp 4:3 at devicePixelRatio 1.5: whole factors, letterboxed in black', async () => {
    // 1280 x 800 CSS pixels at 1.5 are 1920 x 1200 device pixels: the 4:3 picture is
    // 1600 x 1200 from x = 160, five by six device pixels per frame pixel, exactly.
    const opened = await openPage(`${origins.file()}?frame=45,30,10`,
                                  { viewport: { width: 1280, height: 800 }, scale: 1.5 });
    const result = await opened.page.evaluate(() => {
      const view = document.getElementById('view');
      const frame = document.getElementById('frame').getContext('2d', { willReadFrequently: true })
        .getImageData(0, 0, 320, 200).data;
      const shown = view.getContext('2d').getImageData(0, 0, view.width, view.height).data;
      let wrong = 0;
      for (let y = 0; y < view.height; ++y) {
        for (let x = 0; x < view.width; ++x) {
          const inside = x >= 160 && x < 1760;
          const s = inside ? 4 * (Math.floor(y / 6) * 320 + Math.floor((x - 160) / 5)) : -1;
          const t = 4 * (y * view.width + x);
          for (let c = 0; c < 3; ++c)
            if (shown[t + c] !== (inside ? frame[s + c] : 0)) { ++wrong; break; }
        }
      }
      return { width: view.width, height: view.height, wrong };
    });
    assert.deepEqual(result, { width: 1920, height: 1200, wrong: 0 });
    await closePage(opened);
  });

  test('crisp at fractional factors: whole rows stay whole, block centres exact', async () => {
    // 1280 x 800: the picture is 1066 x 800 from x = 107, four device rows per frame row
    // exactly and 3.33 columns per frame column: rows are scaled by a whole factor and
    // stay sharp; columns are scaled three times and only the last fraction is smoothed.
    const opened = await openPage(`${origins.file()}?frame=45,30,10`,
                                  { viewport: { width: 1280, height: 800 } });
    const result = await opened.page.evaluate(() => {
      const view = document.getElementById('view');
      const frame = document.getElementById('frame').getContext('2d', { willReadFrequently: true })
        .getImageData(0, 0, 320, 200).data;
      const shown = view.getContext('2d').getImageData(0, 0, view.width, view.height).data;
      const left = 107, width = 1066;
      let rowsDiffering = 0, centresWrong = 0, barsWrong = 0;
      for (let y = 0; y < 800; ++y) {
        for (let x = 0; x < view.width; ++x) {
          const t = 4 * (y * view.width + x);
          if (x < left || x >= left + width) {
            if (shown[t] || shown[t + 1] || shown[t + 2]) ++barsWrong;
          } else if (y % 4 !== 0) {
            const above = t - 4 * view.width * (y % 4);
            if (shown[t] !== shown[above] || shown[t + 1] !== shown[above + 1] ||
                shown[t + 2] !== shown[above + 2]) ++rowsDiffering;
          }
        }
      }
      for (let row = 0; row < 200; ++row) {
        for (let column = 0; column < 320; ++column) {
          const x = Math.floor(left + (column + 0.5) * width / 320);
          const t = 4 * ((4 * row + 1) * view.width + x), s = 4 * (row * 320 + column);
          if (shown[t] !== frame[s] || shown[t + 1] !== frame[s + 1] || shown[t + 2] !== frame[s + 2])
            ++centresWrong;
        }
      }
      return { width: view.width, height: view.height, rowsDiffering, centresWrong, barsWrong };
    });
    assert.deepEqual(result, { width: 1280, height: 800, rowsDiffering: 0, centresWrong: 0,
                               barsWrong: 0 });
    await closePage(opened);
  });

  test('a tap ends the demo on a touch screen; the full-screen button', async () => {
    const opened = await openPage(`${origins.file()}?seed=7`, { hasTouch: true });
    const { page } = opened;
    await until(page, () => window.texspin.passes() > 3, null, 'passes');
    if (await page.evaluate(() => document.fullscreenEnabled)) {
      await page.click('#fullscreen');
      await until(page, () => document.fullscreenElement !== null, null, 'full screen');
      assert.equal(await endedShown(page), false, 'a click is no keystroke');
      await page.click('#fullscreen');
      await until(page, () => document.fullscreenElement === null, null, 'full screen to end');
    } else {
      assert.equal(await page.isVisible('#fullscreen'), false);
    }
    await page.tap('#stage');
    await until(page, () => !document.getElementById('ended').hidden, null, 'the end');
    await closePage(opened);
  });

  test('a bad URL parameter: one line on the page, and nothing runs', async () => {
    const cases = [
      ['?frame=1,2', "texspin: ?frame needs three whole numbers 0..360 as X,Y,Z, got '1,2'"],
      ['?seed=-1', "texspin: ?seed needs a whole number 0..4294967295, got '-1'"],
      ['?fps=fast', "texspin: ?fps needs a whole number 0..1000, got 'fast'"],
    ];
    for (const [query, line] of cases) {
      const opened = await openPage(`${origins.file()}${query}`);
      assert.equal(await messageText(opened.page), line);
      await opened.page.waitForTimeout(100);
      assert.equal(await passes(opened.page), 0);
      assert.ok((await canvasFrame(opened.page)).every((v) => v === 0), 'the canvas untouched');
      await closePage(opened);
    }
  });

  test('the README picture: 1280 x 800', async () => {
    const opened = await openPage(`${origins.file()}?seed=7`,
                                  { viewport: { width: 1280, height: 800 }, fakeClock: true });
    await opened.page.clock.runFor(16 * 90);
    await opened.page.screenshot({ path: join(sourceDir, 'docs', 'browser.png') });
    await closePage(opened);
  });
});
