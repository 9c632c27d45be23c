// Explore mode on the page (?explore), in Chromium, headless, driven by playwright-core with
// the page's clock faked: Space holds one of the native loop's frames, Right and Left step to
// the native next and previous frames, M shows the native --mapping frames, a drag turns the
// square by whole degrees and the wheel by 5 a notch, keys other than Esc do not end it, Esc
// does, and the page's Explore button opens it.
//
// Environment as tests/web/page_test.mjs: TEXSPIN_PAGE, TEXSPIN_EXE, TEXSPIN_SOURCE_DIR,
// TEXSPIN_WORK_DIR.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { accessSync, constants, existsSync, mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

import { readIndexedPng } from './png.mjs';

const pagePath = process.env.TEXSPIN_PAGE;
const exe = process.env.TEXSPIN_EXE;
const sourceDir = process.env.TEXSPIN_SOURCE_DIR;
const workDir = join(process.env.TEXSPIN_WORK_DIR || '', 'explore');
for (const [name, value] of Object.entries({ pagePath, exe, sourceDir }))
  assert.ok(value, `${name} is not set`);
assert.ok(existsSync(pagePath), `${pagePath} is missing: make web builds it`);
const assetsDir = join(sourceDir, 'assets');
const pageUrl = pathToFileURL(pagePath).href;

function findChromium() {
  for (const dir of (process.env.PATH || '').split(':'))
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not in this folder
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

function native(args) {
  const run = spawnSync(exe, args, { cwd: assetsDir, encoding: 'utf8' });
  assert.equal(run.status, 0, `texspin ${args.join(' ')}: ${run.stderr}`);
}

// Frames 0..count-1 of the native --headless loop for the seed, in RGBA.
function nativeDump(seed, count) {
  const dir = join(workDir, `dump-${seed}`);
  rmSync(dir, { recursive: true, force: true });
  native(['--headless', '--seed', String(seed), '--frames', String(count), '--dump', dir]);
  const frames = [];
  for (let i = 0; i < count; ++i)
    frames.push(readIndexedPng(join(dir, `frame-${String(i).padStart(5, '0')}.png`)).rgba);
  return frames;
}

// The native --frame X,Y,Z picture with the mapping, in RGBA.
function nativeFrame(angles, mapping) {
  const file = join(workDir, `frame-${angles.join('-')}-${mapping}.png`);
  native(['--frame', angles.join(','), '--mapping', mapping, '--output', file]);
  return readIndexedPng(file).rgba;
}

function sameFrame(actual, expected, what) {
  assert.equal(actual.length, expected.length, `${what}: size`);
  let differing = 0;
  for (let i = 0; i < actual.length; i += 4)
    if (actual.readUInt32BE(i) !== expected.readUInt32BE(i)) ++differing;
  assert.equal(differing, 0, `${what}: ${differing} pixels differ`);
}

let browser;
before(async () => {
  mkdirSync(workDir, { recursive: true });
  browser = await chromium.launch({ executablePath: findChromium(), args: browserArgs });
});
after(async () => {
  if (browser) await browser.close();
});

async function until(page, predicate, arg, what) {
  for (let i = 0; i < 500; ++i) {
    if (await page.evaluate(predicate, arg)) return;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.fail(`timed out waiting for ${what}`);
}

// The page at the URL with its clock faked and paused: time goes on only by runFor.
async function openPage(url, { hasTouch = false } = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 500 }, hasTouch });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(`${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1000);
  await page.goto(url);
  await until(page, () => window.texspin && window.texspin.ready(), null, 'the program');
  return { context, page, problems };
}

async function closePage({ context, problems }) {
  await context.close();
  assert.deepEqual(problems, [], 'console errors, warnings or page errors');
}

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

const statusOf = (page) => page.evaluate(() => window.texspin.status());
const endedShown = (page) => page.evaluate(() => !document.getElementById('ended').hidden);

// The pass and angles the status tells.
async function shownState(page) {
  const text = await statusOf(page);
  const match = /pass (\d+), angles (\d+) (\d+) (\d+),/.exec(text);
  assert.ok(match, `no pass in the status: '${text}'`);
  return { text, pass: Number(match[1]), angles: match.slice(2, 5).map(Number) };
}

describe('explore mode on the page', () => {
  test('Space holds a native frame, Right and Left step, M maps, a drag turns, Esc ends',
       async () => {
    const frames = nativeDump(7, 40);
    const opened = await openPage(`${pageUrl}?explore&seed=7`);
    const { page } = opened;
    assert.ok(await page.evaluate(() => document.body.classList.contains('exploring')));
    assert.equal(await page.evaluate(() => document.getElementById('explore').textContent),
                 'Leave explore');
    for (let i = 0; i < 10; ++i) await page.clock.runFor(16);
    assert.match((await shownState(page)).text, /running, 70 passes\/s$/);

    await page.keyboard.press('Space');
    await page.clock.runFor(16);
    const held = await shownState(page);
    assert.match(held.text, /paused/);
    assert.ok(held.pass > 0 && held.pass < 30, `pass ${held.pass}`);
    const first = await canvasFrame(page);
    sameFrame(first, frames[held.pass], `paused at pass ${held.pass}`);
    await page.clock.runFor(1000);
    assert.equal((await shownState(page)).pass, held.pass, 'the pass went on while paused');
    sameFrame(await canvasFrame(page), first, 'a second later');
    assert.equal(await page.title(), held.text, 'the page title is the status');

    await page.keyboard.press('ArrowRight');
    await page.clock.runFor(16);
    assert.equal((await shownState(page)).pass, held.pass + 1);
    sameFrame(await canvasFrame(page), frames[held.pass + 1], 'Right');
    await page.keyboard.press('ArrowLeft');
    await page.clock.runFor(16);
    sameFrame(await canvasFrame(page), frames[held.pass], 'Left');

    // The mappings, as the native --frame --mapping draws them at the same angles.
    for (const mapping of ['affine', 'difference', 'exact']) {
      await page.keyboard.press('KeyM');
      await page.clock.runFor(16);
      const state = await shownState(page);
      assert.match(state.text, new RegExp(`, ${mapping}[ ,]`));
      sameFrame(await canvasFrame(page), nativeFrame(state.angles, mapping), mapping);
    }

    // Keys that ended the plain demo do nothing here.
    await page.keyboard.press('KeyA');
    await page.keyboard.press('Enter');
    await page.clock.runFor(16);
    assert.equal(await endedShown(page), false);

    // A drag 20 frame pixels to the right: the picture is 608 CSS pixels wide (4:3 in the
    // 456 pixels above the caption's strip), 1.9 a frame pixel.
    const box = await page.evaluate(() => {
      const r = document.getElementById('view').getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2, height: r.height };
    });
    assert.equal(box.height, 456);
    await page.mouse.move(box.x, box.y);
    await page.mouse.down();
    await page.mouse.move(box.x + 38, box.y, { steps: 5 });
    await page.mouse.up();
    await page.clock.runFor(16);
    const turned = await shownState(page);
    assert.deepEqual(turned.angles,
                     [held.angles[0], (held.angles[1] + 20) % 360, held.angles[2]]);
    assert.match(turned.text, /paused/);
    sameFrame(await canvasFrame(page), nativeFrame(turned.angles, 'exact'), 'turned');

    // The wheel: a notch away from the user turns it 5 degrees about z.
    await page.mouse.wheel(0, -100);
    await page.clock.runFor(16);
    assert.deepEqual((await shownState(page)).angles,
                     [turned.angles[0], turned.angles[1], (turned.angles[2] + 5) % 360]);

    await page.keyboard.press('Escape');
    await page.clock.runFor(16);
    assert.equal(await endedShown(page), true);
    await closePage(opened);
  });

  test('a finger drags the square; a tap does not end explore mode', async () => {
    const opened = await openPage(`${pageUrl}?explore&seed=7`, { hasTouch: true });
    const { page } = opened;
    await page.clock.runFor(16);
    const before = await shownState(page);
    // Chromium's own touch input, through its DevTools protocol.
    const cdp = await opened.context.newCDPSession(page);
    const touch = (type, x) =>
      cdp.send('Input.dispatchTouchEvent',
               { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y: 200 }] });
    await touch('touchStart', 400); // holds it
    await page.clock.runFor(16);
    const held = await shownState(page);
    assert.match(held.text, /paused/);
    assert.equal(held.pass, before.pass + 1, 'the pass shown when the finger came down');
    // 38 CSS pixels across, 20 frame pixels: 20 degrees about y.
    for (const x of [410, 420, 430, 438]) await touch('touchMove', x);
    await touch('touchEnd');
    await page.clock.runFor(16);
    const after = await shownState(page);
    assert.match(after.text, /paused/);
    assert.deepEqual(after.angles, [held.angles[0], (held.angles[1] + 20) % 360, held.angles[2]]);
    assert.equal(await endedShown(page), false);
    await closePage(opened);
  });

  test('the Explore button opens the page in explore mode', async () => {
    const opened = await openPage(`${pageUrl}?seed=3`);
    const { page } = opened;
    assert.equal(await statusOf(page), '');
    await Promise.all([page.waitForURL(/[?&]explore(&|$)/), page.click('#explore')]);
    await until(page, () => window.texspin && window.texspin.ready(), null, 'the program');
    await page.clock.runFor(16);
    assert.match((await shownState(page)).text, /^texspin: pass 0,/);
    assert.match(page.url(), /seed=3/);
    await closePage(opened);
  });
});
