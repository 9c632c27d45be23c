// The .mp4 recordings in a browser's <video>, in the engine named as the first argument
// (chromium, firefox or webkit, through tests/web/driver.mjs): a whole recording plays to its
// end at 1600 x 1200, and one cut off inside its last fragment, as a kill leaves it, plays at
// least through its whole fragments.
//
//   node browser_video_test.mjs ENGINE TEXSPIN TEXTURE WORK_DIR
//
// Exit status 77 (skipped) when the engine is not installed.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';

import { EngineMissing, launchEngine } from '../web/driver.mjs';

const [engine, exe, texture, work] = process.argv.slice(2);
const workDir = join(work, engine);
rmSync(workDir, { recursive: true, force: true });
mkdirSync(workDir, { recursive: true });

// Three seconds of the demo, and the same file cut four fifths of the way in, inside a
// fragment, as a kill leaves it.
const path = join(workDir, 'three.mp4');
const run = spawnSync(exe, ['--texture', texture, '--seed', '7', '--headless', '--frames', '210',
                            '--record', path], { encoding: 'utf8' });
assert.equal(run.status, 0, run.stderr);
const whole = readFileSync(path);
const boxes = [];
for (let pos = 0; pos + 8 <= whole.length; pos += whole.readUInt32BE(pos))
  boxes.push({ kind: whole.toString('latin1', pos + 4, pos + 8), pos });
const cutAt = Math.floor(whole.length * 0.8);
const cut = whole.subarray(0, cutAt);
// The cut file's whole fragments end where the cut one starts: its base decode time (tfdt)
// in the track's timescale (mdhd).
const cutMoof = boxes.filter((b) => b.kind === 'moof' && b.pos < cutAt).at(-1);
const tfdt = whole.indexOf('tfdt', cutMoof.pos, 'latin1');
const mdhd = whole.indexOf('mdhd', 0, 'latin1');
const timescale = whole.readUInt32BE(mdhd + 4 + (whole[mdhd + 4] === 1 ? 20 : 12));
const wholeUntil = Number(whole[tfdt + 4] === 1 ? whole.readBigUInt64BE(tfdt + 8)
                                                : BigInt(whole.readUInt32BE(tfdt + 8))) / timescale;

const page = `<!doctype html><title>video</title><video id="v" muted playsinline></video>
<script>
  const v = document.getElementById('v');
  window.state = { reached: 0, ended: false, error: null };
  v.addEventListener('timeupdate', () => { state.reached = Math.max(state.reached, v.currentTime); });
  v.addEventListener('ended', () => { state.reached = Math.max(state.reached, v.currentTime); state.ended = true; });
  v.addEventListener('error', () => { state.reached = Math.max(state.reached, v.currentTime); state.error = v.error ? v.error.code : -1; });
  v.addEventListener('loadedmetadata', () => { state.size = [v.videoWidth, v.videoHeight]; state.duration = v.duration; });
  v.src = location.hash.slice(1);
  v.play().catch((e) => { state.error = String(e); });
</script>`;
const files = { '/video.html': ['text/html', page], '/whole.mp4': ['video/mp4', whole],
                '/cut.mp4': ['video/mp4', cut] };
const server = createServer((request, response) => {
  const file = files[new URL(request.url, 'http://x').pathname];
  if (!file) {
    response.writeHead(404);
    response.end();
    return;
  }
  // Byte ranges, as media elements ask for them.
  const body = Buffer.from(file[1]);
  const range = /bytes=(\d+)-(\d*)/.exec(request.headers.range || '');
  if (range) {
    const start = Number(range[1]);
    const end = range[2] ? Math.min(Number(range[2]), body.length - 1) : body.length - 1;
    response.writeHead(206, { 'Content-Type': file[0], 'Accept-Ranges': 'bytes',
                              'Content-Range': `bytes ${start}-${end}/${body.length}`,
                              'Content-Length': end - start + 1 });
    response.end(body.subarray(start, end + 1));
    return;
  }
  response.writeHead(200, { 'Content-Type': file[0], 'Accept-Ranges': 'bytes',
                            'Content-Length': body.length });
  response.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

let driver;
try {
  driver = await launchEngine(engine, { workDir, injectInto: (url) => url });
} catch (error) {
  if (!(error instanceof EngineMissing)) throw error;
  console.log(`${engine}: ${error.message}: skipped`);
  process.exit(77);
}

// Waits for the video to end or fail; the minute is only a safety net for a loaded machine.
async function played(name) {
  const tab = await driver.open(`${origin}/video.html#${name}`);
  const end = Date.now() + 60000;
  let state;
  while (Date.now() < end) {
    state = await tab.evaluate(() => window.state);
    if (state && (state.ended || state.error !== null)) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await tab.close();
  console.log(`${engine} ${name}: ${JSON.stringify(state)} (whole fragments to ${wholeUntil} s)`);
  return state;
}

let failed = false;
try {
  const full = await played('whole.mp4');
  assert.deepEqual(full.size, [1600, 1200], 'whole.mp4: size');
  assert.ok(full.ended && full.error === null, 'whole.mp4 did not play to its end');
  assert.ok(Math.abs(full.reached - 3) < 0.05, `whole.mp4 ended at ${full.reached} s, not 3 s`);
  const kept = await played('cut.mp4');
  assert.deepEqual(kept.size, [1600, 1200], 'cut.mp4: size');
  // Playing time is told a few times a second, and an engine may meet the cut as it reads
  // ahead: a quarter of a second short of the whole fragments' end is still theirs.
  assert.ok(kept.reached >= wholeUntil - 0.25,
            `cut.mp4 played to ${kept.reached} s, its whole fragments go to ${wholeUntil} s`);
} catch (error) {
  console.log(`FAIL: ${error.message}`);
  failed = true;
} finally {
  await driver.close();
  server.close();
}
process.exit(failed ? 1 : 0);
