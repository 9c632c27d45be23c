// The browser build in one browser engine (the first argument: chromium, firefox or webkit;
// driver.mjs drives each the same way): the page opened from file:// and from a static server
// on 127.0.0.1 shows what the native program draws, pixel for pixel, runs at 70 passes a
// second on the page's own clock, ends on a keystroke (and on a tap) and not on the browser's
// keys, offers a screenshot on the capture key, loads dropped and picked textures through the
// same loader, and logs nothing on the console. In Chromium it also takes the README's picture
// of the page.
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';

import {
  assetsDir, canvasFrame, closePage, corpusDir, dropFile, endedShown, expectCanvas, isBlack,
  messageText, nativeDump, nativeFrame, openPage, pagePath, passes, runFor, sleep, startHarness,
  until,
} from './page_harness.mjs';

const { driver, origins } = await startHarness();

// Steps the fake clock refresh by refresh (16 ms each) and checks that the canvas always
// shows the latest of the native frames; the first nine refreshes run one pass each.
async function expectNativeFrames(page, expected, what) {
  const seen = [];
  for (let refresh = 0; refresh < 2 * expected.length; ++refresh) {
    await runFor(page, 16);
    const count = await passes(page);
    if (count > expected.length) break;
    if (count === 0) continue; // the first pass has not come yet: the next refresh brings it
    seen.push(count);
    await expectCanvas(page, expected[count - 1], `${what}, frame ${count - 1}`);
  }
  assert.ok(seen.length >= 0.8 * expected.length, `${what}: ${seen.length} refreshes shown`);
  assert.deepEqual(seen.slice(0, 9), [1, 2, 3, 4, 5, 6, 7, 8, 9], `${what}: passes per refresh`);
}

const triples = [[0, 0, 0], [45, 30, 10], [90, 0, 0], [0, 90, 0], [123, 234, 345],
                 [180, 91, 7], [359, 1, 200], [360, 360, 360]];

for (const [originName, originUrl] of Object.entries(origins)) {
  describe(`${driver.name}: page from ${originName}`, () => {
    test('?frame=X,Y,Z equals the native --frame picture', async () => {
      for (const angles of triples) {
        const opened = await openPage(`${originUrl}?frame=${angles.join(',')}`);
        await expectCanvas(opened.page, nativeFrame(angles), `frame ${angles}`);
        assert.equal(await passes(opened.page), 0, 'a still frame runs no loop');
        assert.equal(await messageText(opened.page), '');
        await closePage(opened);
      }
    });

    test('?seed=7: the native frames in order, 70 passes a second', async () => {
      const dump = nativeDump('seed-7', [], assetsDir, 60);
      const opened = await openPage(`${originUrl}?seed=7`, { fakeClock: true });
      const { page } = opened;
      assert.equal(await passes(page), 0, 'no pass before the first animation frame');
      await expectNativeFrames(page, dump.frames, 'seed 7');
      await closePage(opened);

      // Each refresh runs every pass due by its time stamp: after the first pass, one more
      // every 1/70 s, so 70 more once a second has gone by; ten seconds later 700 more (one
      // either way, as the 16 ms refreshes fall).
      const timed = await openPage(`${originUrl}?seed=7`, { fakeClock: true });
      const refresh = () =>
        timed.page.evaluate(() => [window.refreshTimes.at(-1), window.texspin.passes()]);
      await runFor(timed.page, 16);
      const [first, firstCount] = await refresh();
      assert.equal(firstCount, 1);
      let count = 1;
      for (let elapsed = 0; elapsed < 1000;) {
        await runFor(timed.page, 16);
        const [time, now] = await refresh();
        elapsed = time - first;
        count = now;
        assert.equal(count, 1 + Math.floor((elapsed * 70) / 1000), `passes after ${elapsed} ms`);
      }
      assert.equal(count, 71, 'passes once a second has gone by');
      await runFor(timed.page, 10000);
      const tenMore = (await passes(timed.page)) - count;
      assert.ok(Math.abs(tenMore - 700) <= 1, `${tenMore} passes in ten seconds`);
      // ?fps=N as --fps.
      await closePage(timed);
      const slow = await openPage(`${originUrl}?seed=7&fps=20`, { fakeClock: true });
      await runFor(slow.page, 16);
      const [slowFirst] = await slow.page.evaluate(() => [window.refreshTimes.at(-1)]);
      await runFor(slow.page, 1000);
      const [slowTime, slowCount] = await slow.page.evaluate(
        () => [window.refreshTimes.at(-1), window.texspin.passes()]);
      assert.ok(slowTime - slowFirst >= 984, `${slowTime - slowFirst} ms of refreshes`);
      assert.equal(slowCount, 1 + Math.floor(((slowTime - slowFirst) * 20) / 1000));
      await closePage(slow);
    });

    test('a stall runs a quarter second at most; a hidden page stops the clock', async () => {
      const opened = await openPage(`${originUrl}?seed=7`, { fakeClock: true });
      const { page } = opened;
      await runFor(page, 16);
      // From the next refresh on, the browser's time stamps are five seconds later than the
      // clock's: a stall of five seconds, after which 17 passes run, no more.
      await page.evaluate(() => {
        const original = window.requestAnimationFrame;
        window.requestAnimationFrame = (callback) => original((time) => callback(time + 5000));
      });
      await runFor(page, 16); // the refresh asked for before the stall
      assert.equal(await passes(page), 2);
      await runFor(page, 16);
      const afterStall = await passes(page);
      // WebKit under load has run fewer (6 once, 1 once) when it was driven through its
      // WebDriver: still no more than a quarter second, the bound this test is about; the
      // exact count is held in the other engines.
      if (driver.name === 'webkit')
        assert.ok(afterStall > 2 && afterStall <= 2 + 17, `${afterStall - 2} passes after the stall`);
      else
        assert.equal(afterStall, 2 + 17);
      await runFor(page, 16);
      assert.equal(await passes(page), afterStall + 1, 'on the clock again after the stall');
      await page.evaluate(() => window.fakeClock.setHidden(true));
      const hiddenAt = await passes(page);
      await runFor(page, 3000);
      assert.equal(await passes(page), hiddenAt, 'passes while hidden');
      await page.evaluate(() => window.fakeClock.setHidden(false));
      await runFor(page, 16);
      assert.equal(await passes(page), hiddenAt, 'no catching up when shown again');
      await runFor(page, 160);
      assert.ok((await passes(page)) > hiddenAt, 'runs again once shown');
      await closePage(opened);
    });

    test('a keystroke ends it and the page offers to run again; browser keys do not', async () => {
      const opened = await openPage(`${originUrl}?seed=7`);
      const { page } = opened;
      await page.evaluate(() => {
        window.keyLog = [];
        window.addEventListener('keydown', (e) => window.keyLog.push([e.code, e.defaultPrevented]));
      });
      await until(page, () => window.texspin.passes() > 5, null, 'passes');
      for (const key of ['Shift', 'F5', 'Control+KeyR', 'Alt', 'F11', 'Control+Equal'])
        await page.press(key);
      const before = await passes(page);
      await until(page, (n) => window.texspin.passes() > n + 5, before, 'passes after the keys');
      assert.equal(await endedShown(page), false);
      await page.press('KeyA');
      await until(page, () => !document.getElementById('ended').hidden, null, 'the end');
      const ended = await passes(page);
      assert.ok(isBlack(await canvasFrame(page)), 'the picture has gone');
      await sleep(200);
      assert.equal(await passes(page), ended, 'no pass after the keystroke');
      const log = await page.evaluate(() => window.keyLog);
      for (const [code, prevented] of log)
        assert.equal(prevented, code === 'KeyA', `${code} default prevented: ${prevented}`);
      assert.ok(log.some(([code]) => code === 'F5'));
      // Keys after the end are the browser's again.
      await page.press('KeyB');
      assert.deepEqual((await page.evaluate(() => window.keyLog)).at(-1), ['KeyB', false]);

      await page.click('#again');
      await until(page, () => window.texspin.passes() > 3, null, 'passes after run again');
      assert.equal(await endedShown(page), false);
      assert.ok(!isBlack(await canvasFrame(page)), 'the picture is back');
      await closePage(opened);
    });

    test('the capture keys: Ctrl+F5 offers the frame as a download, Ctrl+F7 says the page does not record', async () => {
      const opened = await openPage(`${originUrl}?seed=7`);
      const { page } = opened;
      // The download is kept instead of made: its name and its picture's size.
      await page.evaluate(() => {
        window.downloads = [];
        HTMLAnchorElement.prototype.click = function () {
          window.downloads.push([this.download, this.href]);
        };
      });
      await until(page, () => window.texspin.passes() > 5, null, 'passes');
      await page.press('Control+F5');
      await until(page, () => window.downloads.length === 1, null, 'the screenshot');
      const [name, size] = await page.evaluate(async () => {
        const [download, href] = window.downloads[0];
        const picture = await createImageBitmap(await (await fetch(href)).blob());
        return [download, [picture.width, picture.height]];
      });
      assert.equal(name, 'texspin0001.png');
      assert.deepEqual(size, [1600, 1200]);
      await page.press('Control+F7');
      await until(page, () => /cannot record/.test(document.getElementById('message').textContent),
                  null, 'the line about recording');
      const before = await passes(page);
      await until(page, (n) => window.texspin.passes() > n + 5, before, 'passes after the keys');
      assert.equal(await endedShown(page), false);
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
        const opened = await openPage(`${originUrl}?seed=7`, { fakeClock: true });
        const { page } = opened;
        await runFor(page, 16 * 20);
        if (via === 'drop') await dropFile(page, '#stage', join(corpusDir, file), file);
        else await page.setInputFile('#texture', join(corpusDir, file));
        await until(page, () => window.texspin.passes() === 0, null, `the restart with ${file}`);
        assert.equal(await messageText(page), dump.warning, `${file}: the warning`);
        await expectNativeFrames(page, dump.frames, file);
        await closePage(opened);
      }
      // And a good texture afterwards takes the warning away.
      const opened = await openPage(`${originUrl}?seed=7`);
      await opened.page.setInputFile('#texture', join(corpusDir, 'header-only.pcx'));
      await until(opened.page, () => document.getElementById('message').textContent !== '', null,
                  'the warning');
      await opened.page.setInputFile('#texture', join(assetsDir, 's_brivel.pcx'));
      await until(opened.page, () => document.getElementById('message').textContent === '', null,
                  'the warning to go');
      await until(opened.page, () => window.texspin.passes() > 3, null, 'passes');
      await closePage(opened);
    });

    test('50 dropped textures of new names: one texture file in memory at a time', async () => {
      const opened = await openPage(`${originUrl}?seed=7`);
      const { page } = opened;
      const path = join(assetsDir, 's_brivel.pcx');
      const bundled = await page.evaluate(() => window.texspin.textureBytes());
      for (let i = 0; i < 50; ++i) {
        await dropFile(page, '#stage', path, `drop-${i}.pcx`);
        await until(page, (n) => window.texspin.textureName() === n, `drop-${i}.pcx`,
                    `the restart with drop ${i}`);
      }
      const held = await page.evaluate(() => window.texspin.textureBytes());
      assert.equal(held, 2 * bundled, 'the folder holds the bundled texture and the last drop');
      await until(page, () => window.texspin.passes() > 3, null, 'passes');
      assert.equal(await messageText(page), '');
      await closePage(opened);
    });
  });
}

describe(`${driver.name}: the page on screen`, () => {
  // 1280 x 800 CSS pixels at 1.5, and 960 x 600 at 2 (a phone's or a Mac's screen), are
  // 1920 x 1200 device pixels: the 4:3 picture is 1600 x 1200 from x = 160, five by six
  // device pixels per frame pixel, exactly.
  for (const { width, height, scale } of [{ width: 1280, height: 800, scale: 1.5 },
                                          { width: 960, height: 600, scale: 2 }]) {
    test(`crisp 4:3 at devicePixelRatio ${scale}: whole factors, letterboxed in black`,
         { skip: !driver.canScale(scale) && 'the driver has no page at that ratio' }, async () => {
      const opened = await openPage(`${origins.file}?frame=45,30,10`, { width, height, scale });
      const result = await opened.page.evaluate(() => {
        const view = document.getElementById('view');
        const frame = document.getElementById('frame').getContext('2d', { willReadFrequently: true })
          .getImageData(0, 0, 320, 200).data;
        const shown = window.texspin.viewPixels();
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
  }

  test('the look button and Ctrl+F6 switch the look while the demo runs, and are no keystroke',
       async () => {
    const opened = await openPage(`${origins.file}?seed=7`, { width: 960, height: 720 });
    const { page } = opened;
    await until(page, () => window.texspin.passes() > 3, null, 'passes');
    const look = () => page.evaluate(() => [window.texspin.look(),
                                            document.getElementById('look').textContent]);
    assert.deepEqual(await look(), ['sharp', 'CRT']);
    await page.click('#look');
    assert.deepEqual(await look(), ['crt', 'Sharp']);
    await page.press('Control+F6');
    await until(page, () => window.texspin.look() === 'sharp', null, 'Ctrl+F6 to give sharp');
    await page.press('Control+F6');
    await until(page, () => window.texspin.look() === 'crt', null, 'Ctrl+F6 to give CRT');
    const before = await passes(page);
    await until(page, (n) => window.texspin.passes() > n + 3, before, 'passes after the switches');
    assert.equal(await endedShown(page), false);
    await closePage(opened);
  });

  test('crisp at fractional factors: whole rows stay whole, block centres exact', async () => {
    // 1280 x 800: the picture is 1066 x 800 from x = 107, four device rows per frame row
    // exactly and 3.33 columns per frame column: rows are scaled by a whole factor and
    // stay sharp; columns are scaled three times and only the last fraction is smoothed.
    const opened = await openPage(`${origins.file}?frame=45,30,10`,
                                  { width: 1280, height: 800 });
    const result = await opened.page.evaluate(() => {
      const view = document.getElementById('view');
      const frame = document.getElementById('frame').getContext('2d', { willReadFrequently: true })
        .getImageData(0, 0, 320, 200).data;
      const shown = window.texspin.viewPixels();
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

  test('the full-screen button: full screen and back, and a click is no keystroke', async () => {
    const opened = await openPage(`${origins.file}?seed=7`);
    const { page } = opened;
    await until(page, () => window.texspin.passes() > 3, null, 'passes');
    if (await page.evaluate(() => document.fullscreenEnabled)) {
      // The button moves as full screen comes and goes (in WebKit the window's toolbar goes and
      // the viewport grows after the change is announced), so it is clicked again only once
      // the page is laid out for it: the change announced and the viewport the whole window.
      const viewport = await page.evaluate(() => [innerWidth, innerHeight]);
      await page.click('#fullscreen');
      await until(page, () => document.fullscreenElement !== null &&
                              document.getElementById('fullscreen').textContent ===
                                'Leave full screen' &&
                              innerWidth === outerWidth && innerHeight === outerHeight,
                  null, 'full screen');
      assert.equal(await endedShown(page), false, 'a click is no keystroke');
      await page.click('#fullscreen');
      await until(page, ([width, height]) => document.fullscreenElement === null &&
                                             document.getElementById('fullscreen').textContent ===
                                               'Full screen' &&
                                             innerWidth === width && innerHeight === height,
                  viewport, 'full screen to end');
    } else {
      assert.equal(await page.evaluate(() => document.getElementById('fullscreen').hidden), true);
    }
    await closePage(opened);
  });

  test('a tap ends the demo on a touch screen',
       { skip: !driver.canTouch && 'the driver has no touch (it taps with the mouse)' }, async () => {
    const opened = await openPage(`${origins.file}?seed=7`, { touch: true });
    const { page } = opened;
    await until(page, () => window.texspin.passes() > 3, null, 'passes');
    await page.tap('#stage');
    await until(page, () => !document.getElementById('ended').hidden, null, 'the end');
    await closePage(opened);
  });

  test('a bad URL parameter: one line on the page, and nothing runs', async () => {
    const cases = [
      ['?frame=1,2', "texspin: ?frame needs three whole numbers 0..360 as X,Y,Z, got '1,2'"],
      ['?seed=-1', "texspin: ?seed needs a whole number 0..4294967295, got '-1'"],
      ['?fps=fast', "texspin: ?fps needs a whole number 0..1000, got 'fast'"],
      ['?look=tv', "texspin: ?look needs sharp or crt, got 'tv'"],
    ];
    for (const [query, line] of cases) {
      const opened = await openPage(`${origins.file}${query}`);
      assert.equal(await messageText(opened.page), line);
      await sleep(100);
      assert.equal(await passes(opened.page), 0);
      assert.ok((await canvasFrame(opened.page)).every((v) => v === 0), 'the canvas untouched');
      await closePage(opened);
    }
  });

  // Chromium's picture only, so that it stays the same picture whatever engines ran. It goes
  // beside the page in the build (build-web/browser.png), never into the source tree;
  // scripts/make-readme-pictures.sh copies it into docs/.
  test('the README picture: 1280 x 800', { skip: driver.name !== 'chromium' && 'Chromium takes it' },
       async () => {
    const opened = await openPage(`${origins.file}?seed=7`,
                                  { width: 1280, height: 800, fakeClock: true });
    await runFor(opened.page, 16 * 90);
    await opened.page.screenshot(join(dirname(pagePath), 'browser.png'));
    await closePage(opened);
  });
});
