// The page's looks in one browser engine (the first argument: chromium, firefox or webkit):
// each look shows the same pictures as the native window, for the table of sizes and frames
// of tests/gpu/look_agreement.cpp.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { closePage, nativeLookPictures, openPage, startHarness, viewPixels } from './page_harness.mjs';

const { driver, origins } = await startHarness();

// The same pictures as the native window's, in WebGL2 where the engine has it and from the
// program's processor picture where not: sharp to the byte, CRT within 2/255 on every
// channel of every pixel. 3840 x 2160 is 1920 x 1080 at devicePixelRatio 2.
test('each look as the native window shows it, from 960 x 720 to 4K', async () => {
  // Chromium's software WebGL (SwiftShader) and WebKit's; headless Firefox has none here.
  const renderer = { chromium: 'webgl2', firefox: null, webkit: 'webgl2' }[driver.name];
  for (const native of nativeLookPictures()) {
    const scale = native.width > 2000 ? 2 : 1;
    const what = `${native.look} ${native.width}x${native.height} frame ${native.angles}`;
    if (!driver.canScale(scale)) continue;
    const opened = await openPage(`${origins.file}?frame=${native.angles}&look=${native.look}`,
                                  { width: native.width / scale, height: native.height / scale,
                                    scale });
    const { page } = opened;
    const drawnBy = await page.evaluate(() => window.texspin.renderer());
    if (renderer) assert.equal(drawnBy, renderer, `${what}: drawn by`);
    const shown = await viewPixels(page);
    assert.deepEqual([shown.width, shown.height], [native.width, native.height], `${what}: size`);
    let most = 0, where = -1;
    for (let i = 0, j = 0; j < native.rgb.length; i += 4, j += 3) {
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(shown.rgba[i + c] - native.rgb[j + c]);
        if (d > most) { most = d; where = j / 3; }
      }
    }
    const at = `(${where % native.width}, ${Math.floor(where / native.width)})`;
    assert.ok(most <= (native.look === 'sharp' ? 0 : 2),
              `${what} (${drawnBy}): ${most}/255 apart at ${at}`);
    await closePage(opened);
  }
});

