// Explore mode on the page (?explore), in one browser engine (the first argument: chromium,
// firefox or webkit; driver.mjs drives each the same way) with the page's clock faked: Space
// holds one of the native loop's frames, Right and Left step to the native next and previous
// frames, M shows the native --mapping frames, a drag turns the square by whole degrees and
// the wheel by 5 a notch, keys other than Esc do not end it, Esc does, a finger drags it, and
// the page's Explore button opens it.
//
// Environment as tests/web/page_harness.mjs: TEXSPIN_PAGE, TEXSPIN_EXE, TEXSPIN_SOURCE_DIR,
// TEXSPIN_WORK_DIR.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  assetsDir, canvasFrame, closePage, endedShown, expectCanvas, nativeDump, nativeFrame, openPage,
  runFor, sameFrame, startHarness, until,
} from './page_harness.mjs';

const { driver, origins } = await startHarness();
const pageUrl = origins.file;

const statusOf = (page) => page.evaluate(() => window.texspin.status());
const mapped = (angles, mapping) => nativeFrame(angles, ['--mapping', mapping]);

// The pass and angles the status tells.
async function shownState(page) {
  const text = await statusOf(page);
  const match = /pass (\d+), angles (\d+) (\d+) (\d+),/.exec(text);
  assert.ok(match, `no pass in the status: '${text}'`);
  return { text, pass: Number(match[1]), angles: match.slice(2, 5).map(Number) };
}

describe(`${driver.name}: explore mode on the page`, () => {
  test('Space holds a native frame, Right and Left step, M maps, a drag turns, Esc ends',
       async () => {
    const frames = nativeDump('explore-7', [], assetsDir, 40).frames;
    const opened = await openPage(`${pageUrl}?explore&seed=7`, { fakeClock: true });
    const { page } = opened;
    assert.ok(await page.evaluate(() => document.body.classList.contains('exploring')));
    assert.equal(await page.evaluate(() => document.getElementById('explore').textContent),
                 'Leave explore');
    for (let i = 0; i < 10; ++i) await runFor(page, 16);
    assert.match((await shownState(page)).text, /running, 70 passes\/s$/);

    await page.press('Space');
    await runFor(page, 16);
    const held = await shownState(page);
    assert.match(held.text, /paused/);
    assert.ok(held.pass > 0 && held.pass < 30, `pass ${held.pass}`);
    const first = await canvasFrame(page);
    sameFrame(first, frames[held.pass], `paused at pass ${held.pass}`);
    await runFor(page, 1000);
    assert.equal((await shownState(page)).pass, held.pass, 'the pass went on while paused');
    await expectCanvas(page, first, 'a second later');
    assert.equal(await page.evaluate(() => document.title), 'texspin: explore',
                 'the page title is short');

    await page.press('ArrowRight');
    await runFor(page, 16);
    assert.equal((await shownState(page)).pass, held.pass + 1);
    await expectCanvas(page, frames[held.pass + 1], 'Right');
    await page.press('ArrowLeft');
    await runFor(page, 16);
    await expectCanvas(page, frames[held.pass], 'Left');

    // The mappings, as the native --frame --mapping draws them at the same angles.
    for (const mapping of ['affine', 'difference', 'exact']) {
      await page.press('KeyM');
      await runFor(page, 16);
      const state = await shownState(page);
      assert.match(state.text, new RegExp(`, ${mapping}[ ,]`));
      await expectCanvas(page, mapped(state.angles, mapping), mapping);
    }

    // Keys that ended the plain demo do nothing here.
    await page.press('KeyA');
    await page.press('Enter');
    await runFor(page, 16);
    assert.equal(await endedShown(page), false);

    // A drag 20 frame pixels to the right: the picture is 608 CSS pixels wide (4:3 in the
    // 456 pixels above the caption's strip), 1.9 a frame pixel.
    const box = await page.evaluate(() => {
      const r = document.getElementById('view').getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2, height: r.height };
    });
    assert.equal(box.height, 456);
    await page.mouse([{ move: [box.x, box.y] }, { down: true },
                      ...[1, 2, 3, 4, 5].map((k) => ({ move: [box.x + (38 * k) / 5, box.y] })),
                      { up: true }]);
    await runFor(page, 16);
    const turned = await shownState(page);
    assert.deepEqual(turned.angles,
                     [held.angles[0], (held.angles[1] + 20) % 360, held.angles[2]]);
    assert.match(turned.text, /paused/);
    await expectCanvas(page, mapped(turned.angles, 'exact'), 'turned');

    // The wheel: a notch away from the user turns it 5 degrees about z.
    await page.wheel(Math.round(box.x), Math.round(box.y), 0, -100);
    await runFor(page, 16);
    assert.deepEqual((await shownState(page)).angles,
                     [turned.angles[0], turned.angles[1], (turned.angles[2] + 5) % 360]);

    await page.press('Escape');
    await runFor(page, 16);
    assert.equal(await endedShown(page), true);
    await closePage(opened);
  });

  test('a finger drags the square; a tap does not end explore mode',
       { skip: !driver.canTouch && 'the driver has no touch (it taps with the mouse)' }, async () => {
    const opened = await openPage(`${pageUrl}?explore&seed=7`, { fakeClock: true, touch: true });
    const { page } = opened;
    await runFor(page, 16);
    const before = await shownState(page);
    await page.touch([{ move: [400, 200] }, { down: true }]); // holds it
    await runFor(page, 16);
    const held = await shownState(page);
    assert.match(held.text, /paused/);
    assert.equal(held.pass, before.pass + 1, 'the pass shown when the finger came down');
    // 38 CSS pixels across, 20 frame pixels: 20 degrees about y.
    await page.touch([...[410, 420, 430, 438].map((x) => ({ move: [x, 200] })), { up: true }]);
    await runFor(page, 16);
    const after = await shownState(page);
    assert.match(after.text, /paused/);
    assert.deepEqual(after.angles, [held.angles[0], (held.angles[1] + 20) % 360, held.angles[2]]);
    assert.equal(await endedShown(page), false);
    await closePage(opened);
  });

  test('a long query: the page becomes ready and runs, its title written once', async () => {
    const opened = await openPage(`${pageUrl}?explore&seed=7&pad=${'x'.repeat(4000)}`,
                                  { fakeClock: true });
    const { page } = opened;
    await page.evaluate(() => {
      window.titleWrites = 0;
      new MutationObserver(() => { window.titleWrites += 1; })
        .observe(document.querySelector('title'), { childList: true, characterData: true,
                                                    subtree: true });
    });
    for (let i = 0; i < 20; ++i) await runFor(page, 16);
    assert.ok((await shownState(page)).pass > 10);
    assert.ok(await page.evaluate(() => window.titleWrites) <= 1, 'the title was rewritten');
    await closePage(opened);
  });

  test('the Explore button opens the page in explore mode', async () => {
    const opened = await openPage(`${pageUrl}?seed=3`, { fakeClock: true });
    const { page } = opened;
    assert.equal(await statusOf(page), '');
    await page.click('#explore');
    await until(page, () => /[?&]explore(&|$)/.test(location.search) && window.texspin &&
                            window.texspin.ready() && window.fakeClock.pending() > 0, null,
                'the page in explore mode, its first refresh asked for');
    await runFor(page, 16);
    assert.match((await shownState(page)).text, /^texspin: pass 0,/);
    assert.match(await page.evaluate(() => location.search), /seed=3/);
    await closePage(opened);
  });
});
