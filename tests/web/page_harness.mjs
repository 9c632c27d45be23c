// What every page test needs, in any engine: the environment, the native program's frames to
// compare with, a static server of the page on 127.0.0.1, and pages opened through the
// engine-neutral driver (driver.mjs) with the checks common to all of them.
//
// Environment: TEXSPIN_PAGE (build-web/texspin.html), TEXSPIN_EXE (the native program),
// TEXSPIN_LOOK_AGREEMENT (the native window's pictures of each look, tests/gpu),
// TEXSPIN_SOURCE_DIR (the source tree), TEXSPIN_WORK_DIR (a scratch folder). The engine is
// the first argument of the test file, or TEXSPIN_ENGINE.
//
//   const { driver, origins } = await startHarness();   // exits 77 (skipped) without the engine
//   const opened = await openPage(url, { fakeClock: true, width, height, scale, touch });
//   await runFor(opened.page, 16);  // moves the page's fake clock (in_page.mjs) by 16 ms
//   await closePage(opened);        // fails on any console error or warning of the page
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { EngineMissing, launchEngine } from './driver.mjs';
import { fakeClock } from './in_page.mjs';
import { readIndexedPng } from './png.mjs';

export const pagePath = process.env.TEXSPIN_PAGE;
export const exe = process.env.TEXSPIN_EXE;
const lookAgreement = process.env.TEXSPIN_LOOK_AGREEMENT;
export const sourceDir = process.env.TEXSPIN_SOURCE_DIR;
export const engine = process.argv[2] || process.env.TEXSPIN_ENGINE || 'chromium';
export const workDir = process.env.TEXSPIN_WORK_DIR && join(process.env.TEXSPIN_WORK_DIR, engine);
for (const [name, value] of Object.entries({ pagePath, exe, sourceDir, workDir }))
  assert.ok(value, `${name} is not set`);
assert.ok(existsSync(pagePath), `${pagePath} is missing: make web builds it`);
export const assetsDir = join(sourceDir, 'assets');
export const corpusDir = join(sourceDir, 'fuzz', 'corpus', 'pcx');

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function native(args, cwd) {
  const run = spawnSync(exe, args, { cwd, encoding: 'utf8' });
  assert.equal(run.status, 0, `texspin ${args.join(' ')}: ${run.stderr}`);
  return run.stderr;
}

// The native frame --frame X,Y,Z draws, in RGBA.
const frameCache = new Map();
export function nativeFrame(angles, extraArgs = []) {
  const key = [angles.join(','), ...extraArgs].join(' ');
  if (!frameCache.has(key)) {
    const file = join(workDir, `frame-${frameCache.size}.png`);
    native(['--frame', angles.join(','), ...extraArgs, '--output', file], assetsDir);
    frameCache.set(key, readIndexedPng(file).rgba);
  }
  return frameCache.get(key);
}

// The first frames of the native --headless --seed 7 loop, in RGBA, and its warning.
export function nativeDump(name, textureArgs, cwd, frames) {
  const dir = join(workDir, `dump-${name}`);
  rmSync(dir, { recursive: true, force: true });
  const stderr = native(['--headless', '--seed', '7', '--frames', String(frames), '--dump', dir,
                         ...textureArgs], cwd);
  const list = [];
  for (let i = 0; i < frames; ++i)
    list.push(readIndexedPng(join(dir, `frame-${String(i).padStart(5, '0')}.png`)).rgba);
  return { frames: list, warning: stderr.trim() };
}

// The native window's processor pictures of each look for the table of sizes and frames of
// tests/gpu/look_agreement.cpp: { look, width, height, angles, rgb } each, rgb its pixels' red,
// green and blue bytes from the top row.
export function nativeLookPictures() {
  assert.ok(lookAgreement, 'TEXSPIN_LOOK_AGREEMENT is not set');
  const dir = join(workDir, 'looks');
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  const run = spawnSync(lookAgreement, [join(assetsDir, 's_brivel.pcx'), '--pictures', dir],
                        { encoding: 'utf8' });
  assert.equal(run.status, 0, `look_agreement --pictures: ${run.stderr}`);
  return readdirSync(dir).sort().map((name) => {
    const [, look, width, height, angles] = name.match(/^(\w+)-(\d+)x(\d+)-([\d,]+)\.ppm$/);
    const bytes = readFileSync(join(dir, name));
    const header = bytes.toString('latin1', 0, 32).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
    assert.ok(header && +header[1] === +width && +header[2] === +height, `${name}: its header`);
    return { look, width: +width, height: +height, angles, rgb: bytes.subarray(header[0].length) };
  });
}

// The page's view as shown (window.texspin.viewPixels), RGBA from the top row, with its size;
// fetched a few megabytes at a time.
export async function viewPixels(page) {
  const [width, height] = await page.evaluate(() => {
    window.shownPixels = window.texspin.viewPixels();
    const view = document.getElementById('view');
    return [view.width, view.height];
  });
  const chunk = 3 << 20;
  const parts = [];
  for (let at = 0; at < width * height * 4; at += chunk) {
    parts.push(Buffer.from(await page.evaluate(([from, size]) => {
      const data = window.shownPixels.subarray(from, from + size);
      let text = '';
      for (let i = 0; i < data.length; i += 8192)
        text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
      return btoa(text);
    }, [at, chunk]), 'base64'));
  }
  await page.evaluate(() => { delete window.shownPixels; });
  return { width, height, rgba: Buffer.concat(parts) };
}

export function sameFrame(actual, expected, what) {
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

// The page's own folder, nothing else, on 127.0.0.1; every other path is a 404 (and would
// show up as a failed request). Copies of the page with a script first (for engines that
// cannot run one before the page's own) are served under /copy-N/.
function startServer(html) {
  const pages = new Map([['/texspin.html', html]]);
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://x').pathname;
    if (request.method === 'GET' && pages.has(path)) {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(pages.get(path));
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, pages })));
}

let driver;
let served;
let copies = 0;

// The page with the script as the first thing in its head, at a URL like the one given: a
// copy beside the others in the work folder for file://, one more path of the server for
// http://; the query stays.
function injectInto(url, script) {
  const parsed = new URL(url);
  const source = parsed.protocol === 'file:' ? readFileSync(fileURLToPath(parsed), 'utf8')
                                             : served.pages.get(parsed.pathname);
  assert.ok(source !== undefined, `no page at ${url}`);
  const text = source.replace('<head>', () => `<head>\n<script>${script}</script>`);
  const name = `copy-${++copies}`;
  if (parsed.protocol === 'file:') {
    const dir = join(workDir, 'pages', name);
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, 'texspin.html'), text);
    return pathToFileURL(join(dir, 'texspin.html')).href + parsed.search;
  }
  served.pages.set(`/${name}/texspin.html`, text);
  return `${parsed.origin}/${name}/texspin.html${parsed.search}`;
}

export async function startHarness() {
  rmSync(workDir, { recursive: true, force: true });
  mkdirSync(workDir, { recursive: true });
  try {
    driver = await launchEngine(engine, { workDir, injectInto });
  } catch (error) {
    if (!(error instanceof EngineMissing)) throw error;
    console.log(`${engine}: ${error.message}: skipped`);
    process.exit(77);
  }
  served = await startServer(readFileSync(pagePath, 'utf8'));
  after(async () => {
    await driver.close();
    await new Promise((resolve) => served.server.close(resolve));
  });
  const httpBase = `http://127.0.0.1:${served.server.address().port}/texspin.html`;
  return {
    driver,
    origins: { file: pathToFileURL(pagePath).href, http: httpBase },
  };
}

// Polls from node: with the page's clock faked, the page's own timers stand still. The
// deadline is only a safety net. While the page navigates, asking it may fail: it is asked
// again.
// The minute is only a safety net for a page that never gets there: a loaded machine may take
// seconds.
export async function until(page, predicate, arg, what) {
  const end = Date.now() + 60000;
  let lastError = null;
  while (Date.now() < end) {
    try {
      if (await page.evaluate(predicate, arg)) return;
      lastError = null;
    } catch (error) {
      lastError = error;
    }
    await sleep(10);
  }
  // What went wrong in the page meanwhile, where it says: an error in a refresh stops its loop.
  const problems = await page.evaluate(() => window.pageProblems || []).catch(() => []);
  assert.fail(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}` +
              (problems.length ? `; the page noted: ${problems.join(' | ')}` : ''));
}

// A fresh page at the URL, once the program is ready; with fakeClock the page's time moves
// only by runFor, and the page is returned once its loop has asked for its first refresh (in
// some engines that comes a moment after the program is ready), so that the first runFor
// runs the first pass.
export async function openPage(url, { fakeClock: faked = false, ...options } = {}) {
  const page = await driver.open(url, { ...options, initScripts: faked ? [fakeClock] : [] });
  await until(page, () => window.texspin && window.texspin.ready(), null, 'the program');
  if (faked)
    await until(page, () => window.fakeClock.pending() > 0, null, 'the first refresh asked for');
  return { page };
}

// Closes the page, and insists that it logged no error or warning and no request failed.
export async function closePage({ page }) {
  const problems = await page.problems();
  await page.close();
  assert.deepEqual(problems, [], 'console errors, warnings or failed requests');
}

export const runFor = (page, ms) => page.evaluate((n) => window.fakeClock.runFor(n), ms);

// The frame canvas's pixels, RGBA.
export async function canvasFrame(page) {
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

// A digest of RGBA pixels, the same in node and in the page: two 32-bit hashes of the
// pixels as little-endian words.
function digestWords(words) {
  let h1 = 0x811c9dc5, h2 = 0x9747b28c;
  for (let i = 0; i < words.length; ++i) {
    const v = words[i];
    h1 = Math.imul(h1 ^ v, 16777619);
    h2 = Math.imul(h2 ^ v, 0x5bd1e995);
    h2 ^= h2 >>> 15;
  }
  return `${(h1 >>> 0).toString(16)}:${(h2 >>> 0).toString(16)}`;
}
const digestCache = new WeakMap();
function frameDigest(rgba) {
  if (!digestCache.has(rgba)) {
    const words = new Uint32Array(rgba.length / 4);
    for (let i = 0; i < words.length; ++i) words[i] = rgba.readUInt32LE(4 * i);
    digestCache.set(rgba, digestWords(words));
  }
  return digestCache.get(rgba);
}

// Checks that the frame canvas holds exactly the expected RGBA pixels. Only a digest comes
// back from the page (a frame is 256 KB, slow to pass through some drivers); the pixels
// themselves only when it differs, to say where.
export async function expectCanvas(page, expected, what) {
  const digest = await page.evaluate((source) => {
    const canvas = document.getElementById('frame');
    const data = canvas.getContext('2d', { willReadFrequently: true })
      .getImageData(0, 0, canvas.width, canvas.height).data;
    return (0, eval)(`(${source})`)(new Uint32Array(data.buffer, data.byteOffset, data.length / 4));
  }, digestWords.toString());
  if (digest !== frameDigest(expected)) sameFrame(await canvasFrame(page), expected, what);
}

export const passes = (page) => page.evaluate(() => window.texspin.passes());
export const endedShown = (page) => page.evaluate(() => !document.getElementById('ended').hidden);
export const messageText = (page) =>
  page.evaluate(() => document.getElementById('message').textContent);
export const isBlack = (frame) => frame.every((v, i) => (i % 4 === 3 ? v === 255 : v === 0));

// Drops the file on the element: a drop event with the file in a DataTransfer made in the
// page, as a drag from the desktop brings it.
export async function dropFile(page, selector, path, name) {
  const data = readFileSync(path).toString('base64');
  await page.evaluate(({ selector: target, data: base64, name: fileName }) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], fileName));
    const element = document.querySelector(target);
    for (const type of ['dragenter', 'dragover', 'drop'])
      element.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true,
                                                  cancelable: true }));
  }, { selector, data, name });
}
