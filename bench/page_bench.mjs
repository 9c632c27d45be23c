// The page's cost in Chromium, side by side in one run for each look: the time WebGL takes
// to draw a shown frame (the draw call and its completion, Chromium's software WebGL on the
// processor), and the passes the loop runs and the refreshes the page gets a second on the
// real clock, at 960 x 720, 1920 x 1080 and 3840 x 2160 (1920 x 1080 at devicePixelRatio 2).
// A refresh runs the passes due by then, a quarter second's worth at most: below 4 refreshes
// a second the passes fall behind 70.
//
//   node bench/page_bench.mjs PAGE [SECONDS]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchEngine } from '../tests/web/driver.mjs';

const page = process.argv[2];
const seconds = Number(process.argv[3] || 4);
const workDir = mkdtempSync(join(tmpdir(), 'texspin-page-bench-'));

// Every draw call of the page is timed to its completion: reading one pixel back waits for it
// (Chromium's finish does not).
const timing = `(() => {
  window.drawTimes = [];
  window.refreshes = 0;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    ++window.refreshes;
    callback(time);
  });
  const proto = WebGL2RenderingContext.prototype;
  const draw = proto.drawArrays;
  const pixel = new Uint8Array(4);
  proto.drawArrays = function (...args) {
    const start = performance.now();
    draw.apply(this, args);
    this.readPixels(0, 0, 1, 1, this.RGBA, this.UNSIGNED_BYTE, pixel);
    window.drawTimes.push(performance.now() - start);
  };
})();`;

const driver = await launchEngine('chromium', { workDir, injectInto: (url) => url });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function measure(look, width, height, scale) {
  const opened = await driver.open(`${pathToFileURL(page).href}?seed=7&look=${look}`,
                                   { width, height, scale, initScripts: [timing] });
  for (let i = 0; i < 600 && !(await opened.evaluate(() => window.texspin.passes() > 10)); ++i)
    await sleep(50);
  await sleep(1000); // settled
  const [draws0, passes0, refreshes0, t0] = await opened.evaluate(
    () => [window.drawTimes.length, window.texspin.passes(), window.refreshes, performance.now()]);
  await sleep(seconds * 1000);
  const [times, passes1, refreshes1, t1, renderer] = await opened.evaluate(
    (from) => [window.drawTimes.slice(from), window.texspin.passes(), window.refreshes,
               performance.now(), window.texspin.renderer()], draws0);
  await opened.close();
  const mean = times.reduce((a, b) => a + b, 0) / Math.max(1, times.length);
  const perSecond = (n) => (n * 1000) / (t1 - t0);
  return { ms: mean, passes: perSecond(passes1 - passes0),
           refreshes: perSecond(refreshes1 - refreshes0), renderer };
}

const row = (cells) => console.log('  ' + cells[0].padEnd(22) +
                                    cells.slice(1).map((c) => String(c).padStart(11)).join(''));
console.log(`Page: Chromium, ?seed=7, ${seconds} s each: drawing a shown frame (ms), and the ` +
            'passes and refreshes a second');
row(['', 'sharp', 'crt', 'crt/sharp', 'passes', 'passes crt', 'refreshes', 'refr. crt']);
for (const [width, height, scale] of [[960, 720, 1], [1920, 1080, 1], [1920, 1080, 2]]) {
  const sharp = await measure('sharp', width, height, scale);
  const crt = await measure('crt', width, height, scale);
  const label = `${width * scale}x${height * scale} (${sharp.renderer})`;
  row([label, sharp.ms.toFixed(2), crt.ms.toFixed(2), `${(crt.ms / sharp.ms).toFixed(1)}x`,
       sharp.passes.toFixed(1), crt.passes.toFixed(1), sharp.refreshes.toFixed(1),
       crt.refreshes.toFixed(1)]);
}
await driver.close();
rmSync(workDir, { recursive: true, force: true });
