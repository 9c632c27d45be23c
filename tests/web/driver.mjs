// One small interface to a browser, the same for the three engines Debian has, so that every
// page test is written once and runs in each:
//
//   const driver = await launchEngine(name, { workDir, injectInto });
//       name: 'chromium' (playwright-core, CDP), 'firefox' (puppeteer-core, WebDriver BiDi)
//       or 'webkit' (WebKitWebDriver and MiniBrowser under a private Xvfb, classic
//       WebDriver). Throws EngineMissing when the engine is not installed (the test skips).
//       injectInto(url, script) -> url is only used by engines that cannot run a script
//       before the page's own (classic WebDriver): it returns the URL of a copy of the page
//       with the script first in its head (page_harness.mjs makes them).
//   driver.name, driver.close(), and what the engine's driver can do: driver.canScale(ratio)
//   (pages at that devicePixelRatio), driver.canTouch (touch events from page.tap and
//   page.touch; WebKitGTK has none). A test that needs what the driver cannot do skips:
//   test(name, { skip: !driver.canTouch && 'why' }, ...).
//
// Tests that use it (page_test.mjs, explore_test.mjs) go through page_harness.mjs, which
// launches the engine named on the command line, serves the page and opens it with the
// fake clock; a new test file imports the harness and writes its tests once.
//
//   const page = await driver.open(url, { width, height, scale, touch, initScripts })
//       a fresh page (a new browser context where the engine has them) of width x height CSS
//       pixels at devicePixelRatio scale, with touch events where touch is set, that has run
//       every script of initScripts (source text) before the page's own scripts.
//   await page.evaluate(fn, arg)       fn(arg) in the page (fn is sent as source: it sees
//                                      nothing of node); resolves to its JSON-able result
//   await page.press(key)              a keystroke, named as the key's code with modifiers:
//                                      'KeyA', 'Space', 'ArrowRight', 'BracketLeft', 'Digit0',
//                                      'Escape', 'F5', 'Shift', 'Control+KeyR', 'Control+Equal'
//   await page.click(selector)         a mouse click on the element's centre
//   await page.tap(selector)           a finger's tap there (open with touch: true)
//   await page.mouse(steps)            pointer steps in CSS pixels of the viewport:
//                                      { move: [x, y] }, { down: true }, { up: true }
//   await page.touch(steps)            a finger, in the same steps (down where it last moved
//                                      to; the steps may come over several calls)
//   await page.wheel(x, y, dx, dy)     a wheel turn over (x, y)
//   await page.setInputFile(selector, path)   picks a file in an <input type=file>
//   await page.screenshot(path)        the viewport as PNG
//   await page.problems()              console errors and warnings, uncaught errors, failed
//                                      requests and HTTP errors seen so far (strings; classic
//                                      WebDriver sees only those of the page's scripts)
//   await page.close()
//
// Pixels are read through the page itself (canvas getImageData via evaluate), never through
// screenshots, so that every engine is held to the same bytes. A dropped file is a DragEvent
// with a DataTransfer made in the page, which every engine has (no driver drags from the
// desktop). Scripts that must run before the page's (the fake clock, the console recorder)
// are in in_page.mjs.
import { spawn } from 'node:child_process';
import {
  accessSync, constants, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync,
} from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';

import { problemRecorder } from './in_page.mjs';
import { waitForDriver, WebDriverSession } from './webdriver.mjs';

export class EngineMissing extends Error {}

function onPath(names) {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of names) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not in this folder
      }
    }
  }
  return null;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function launchEngine(name, options) {
  switch (name) {
    case 'chromium': return launchChromium(options);
    case 'firefox': return launchFirefox(options);
    case 'webkit': return launchWebKit(options);
    default: throw new Error(`no engine '${name}'`);
  }
}

// Where an element's centre is, in CSS pixels of the viewport.
const centreOf = (selector) => {
  const box = document.querySelector(selector).getBoundingClientRect();
  return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
};

// --- Chromium: playwright-core over the DevTools protocol ------------------------------------

async function launchChromium() {
  const executablePath = onPath(['chromium', 'chromium-browser']);
  if (!executablePath) throw new EngineMissing('no chromium on the PATH');
  const { chromium } = await import('playwright-core');
  // Quiet: the network is closed, and nothing of the browser's own may fetch or report.
  const browser = await chromium.launch({
    executablePath,
    args: [
      '--disable-background-networking', '--disable-component-update', '--disable-default-apps',
      '--disable-domain-reliability', '--disable-sync', '--no-first-run',
      '--no-default-browser-check', '--disable-features=Translate,MediaRouter,OptimizationHints',
      '--metrics-recording-only', '--password-store=basic', '--use-mock-keychain',
      '--safebrowsing-disable-auto-update',
      // WebGL and the compositor both on SwiftShader, Chromium's software renderer: WebGL's
      // pictures are then never read back for a compositor on the processor (which Chromium
      // reports on the console as a stall).
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    ],
  });
  return {
    name: 'chromium',
    canScale: () => true,
    canTouch: true,
    async open(url, { width = 800, height = 500, scale = 1, touch = false, initScripts = [] } = {}) {
      const context = await browser.newContext({
        viewport: { width, height }, deviceScaleFactor: scale, hasTouch: touch,
      });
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
      for (const script of initScripts) await page.addInitScript({ content: script });
      const finger = { x: 0, y: 0, down: false, cdp: null };
      await page.goto(url);
      return {
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        press: (key) => page.keyboard.press(key),
        click: (selector) => page.click(selector),
        tap: (selector) => page.tap(selector),
        async mouse(steps) {
          for (const step of steps) {
            if (step.move) await page.mouse.move(...step.move);
            if (step.down) await page.mouse.down();
            if (step.up) await page.mouse.up();
          }
        },
        // Chromium's own touch input, through its DevTools protocol.
        async touch(steps) {
          finger.cdp ??= await context.newCDPSession(page);
          const send = (type) => finger.cdp.send('Input.dispatchTouchEvent', {
            type, touchPoints: type === 'touchEnd' ? [] : [{ x: finger.x, y: finger.y }],
          });
          for (const step of steps) {
            if (step.move) {
              [finger.x, finger.y] = step.move;
              if (finger.down) await send('touchMove');
            }
            if (step.down) {
              finger.down = true;
              await send('touchStart');
            }
            if (step.up) {
              finger.down = false;
              await send('touchEnd');
            }
          }
        },
        async wheel(x, y, dx, dy) {
          await page.mouse.move(x, y);
          await page.mouse.wheel(dx, dy);
        },
        setInputFile: (selector, path) => page.setInputFiles(selector, path),
        screenshot: (path) => page.screenshot({ path }),
        problems: async () => problems.slice(),
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

// --- Firefox: puppeteer-core over WebDriver BiDi ---------------------------------------------

// Nothing of Firefox's own goes to the network (puppeteer sets the usual test prefs besides);
// touch events are on, as in Firefox on a phone.
const firefoxPrefs = {
  'app.update.enabled': false,
  'app.update.auto': false,
  'app.normandy.enabled': false,
  'browser.aboutwelcome.enabled': false,
  'browser.discovery.enabled': false,
  'browser.newtabpage.enabled': false,
  'browser.ping-centre.telemetry': false,
  'browser.region.network.url': '',
  'browser.region.update.enabled': false,
  'browser.safebrowsing.downloads.enabled': false,
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'browser.safebrowsing.provider.google4.updateURL': '',
  'browser.safebrowsing.provider.mozilla.updateURL': '',
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'browser.startup.page': 0,
  'captivedetect.canonicalURL': '',
  'datareporting.healthreport.uploadEnabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'dom.w3c_touch_events.enabled': 1,
  'extensions.getAddons.cache.enabled': false,
  'extensions.update.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'network.dns.disablePrefetch': true,
  'network.prefetch-next': false,
  'services.settings.server': 'http://127.0.0.1:9/',
  'toolkit.telemetry.enabled': false,
  'toolkit.telemetry.server': '',
  'toolkit.telemetry.unified': false,
};

function findFirefox() {
  if (process.env.TEXSPIN_FIREFOX) return process.env.TEXSPIN_FIREFOX;
  return onPath(['firefox-esr', 'firefox']);
}

// puppeteer names a key by its code ('KeyR', 'Equal'), the space bar by its character; with
// modifiers 'Control+KeyR'.
async function pressWithModifiers(keyboard, key) {
  const parts = key.split('+');
  const last = parts.pop().replace(/^Space$/, ' ');
  for (const modifier of parts) await keyboard.down(modifier);
  await keyboard.press(last);
  for (const modifier of parts.reverse()) await keyboard.up(modifier);
}

async function launchFirefox() {
  const executablePath = findFirefox();
  if (!executablePath) throw new EngineMissing('no firefox-esr on the PATH');
  const { default: puppeteer } = await import('puppeteer-core');
  // A fresh profile of puppeteer's making, removed on close.
  const browser = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', executablePath, headless: true,
    extraPrefsFirefox: firefoxPrefs, env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: '1' },
  });
  return {
    name: 'firefox',
    canScale: () => true,
    canTouch: true,
    async open(url, { width = 800, height = 500, scale = 1, touch = false, initScripts = [] } = {}) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const problems = [];
      page.on('console', (m) => {
        if (m.type() === 'error' || m.type() === 'warn' || m.type() === 'warning')
          problems.push(`${m.type() === 'warn' ? 'warning' : m.type()}: ${m.text()}`);
      });
      page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
      page.on('requestfailed', (r) => problems.push(`failed request: ${r.url()}`));
      page.on('response', (r) => {
        if (r.status() >= 400) problems.push(`${r.status()}: ${r.url()}`);
      });
      await page.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: touch });
      for (const script of initScripts) await page.evaluateOnNewDocument(script);
      const finger = { x: 0, y: 0, down: false };
      await page.goto(url);
      return {
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        press: (key) => pressWithModifiers(page.keyboard, key),
        click: (selector) => page.click(selector),
        async tap(selector) {
          const [x, y] = await page.evaluate(centreOf, selector);
          await page.touchscreen.tap(x, y);
        },
        async mouse(steps) {
          for (const step of steps) {
            if (step.move) await page.mouse.move(...step.move);
            if (step.down) await page.mouse.down();
            if (step.up) await page.mouse.up();
          }
        },
        async touch(steps) {
          for (const step of steps) {
            if (step.move) {
              [finger.x, finger.y] = step.move;
              if (finger.down) await page.touchscreen.touchMove(finger.x, finger.y);
            }
            if (step.down) {
              finger.down = true;
              await page.touchscreen.touchStart(finger.x, finger.y);
            }
            if (step.up) {
              finger.down = false;
              await page.touchscreen.touchEnd();
            }
          }
        },
        async wheel(x, y, dx, dy) {
          await page.mouse.move(x, y);
          await page.mouse.wheel({ deltaX: dx, deltaY: dy });
        },
        async setInputFile(selector, path) {
          const input = await page.$(selector);
          await input.uploadFile(path);
        },
        screenshot: (path) => page.screenshot({ path }),
        problems: async () => problems.slice(),
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

// --- WebKit: WebKitWebDriver and MiniBrowser, classic WebDriver ------------------------------

function findMiniBrowser() {
  if (process.env.TEXSPIN_MINIBROWSER) return process.env.TEXSPIN_MINIBROWSER;
  for (const lib of ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib'])
    for (const api of ['webkit2gtk-4.1', 'webkit2gtk-4.0'])
      if (existsSync(join(lib, api, 'MiniBrowser'))) return join(lib, api, 'MiniBrowser');
  return null;
}

// A loopback port nobody listens on just now.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Xvfb on a display of its own: it picks a free number and writes it to fd 3 when ready; it
// keeps running as it is when its last client leaves (-noreset), for the next browser.
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '2600x1700x24', '-nolisten', 'tcp', '-noreset'],
                     { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let log = '';
  xvfb.stderr.on('data', (d) => { log += d; });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb did not start: ${log}`)), 20000);
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve(`:${text.trim()}`);
      }
    });
    xvfb.on('exit', () => reject(new Error(`Xvfb ended: ${log}`)));
  });
  return { xvfb, display };
}

// The processes a process started (Linux).
function childrenOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/)
      .filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

async function waitForExit(pids, timeoutMillis) {
  const end = Date.now() + timeoutMillis;
  while (pids.some((pid) => existsSync(`/proc/${pid}`)) && Date.now() < end) await sleep(50);
}

// Key values of classic WebDriver for the codes the tests press.
const webDriverKeys = {
  Shift: '\uE008', Control: '\uE009', Alt: '\uE00A', Meta: '\uE03D', Escape: '\uE00C',
  Enter: '\uE007', Space: ' ', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', Equal: '=', Minus: '-', BracketLeft: '[', BracketRight: ']',
};
function webDriverKey(code) {
  if (webDriverKeys[code]) return webDriverKeys[code];
  let match = /^Key([A-Z])$/.exec(code);
  if (match) return match[1].toLowerCase();
  match = /^Digit([0-9])$/.exec(code);
  if (match) return match[1];
  match = /^F([0-9]+)$/.exec(code);
  if (match && +match[1] >= 1 && +match[1] <= 12) return String.fromCharCode(0xE031 + +match[1] - 1);
  throw new Error(`no WebDriver key for '${code}'`);
}

async function launchWebKit({ workDir, injectInto }) {
  const driverPath = onPath(['WebKitWebDriver']);
  const binary = findMiniBrowser();
  if (!driverPath || !binary || !onPath(['Xvfb']))
    throw new EngineMissing('WebKitWebDriver, MiniBrowser or Xvfb is not installed');
  const { xvfb, display } = await startXvfb();
  const children = [xvfb];
  const endChildren = () => {
    for (const child of children) if (child.exitCode === null) child.kill();
  };
  process.on('exit', endChildren);
  // A fresh home and cache for WebKit's and GTK's files, removed on close.
  const home = mkdtempSync(join(workDir, 'webkit-home-'));
  const env = {
    ...process.env, DISPLAY: display, HOME: home, XDG_CACHE_HOME: join(home, 'cache'),
    XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config'), NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none', GIO_USE_VFS: 'local', GSETTINGS_BACKEND: 'memory',
    MESA_SHADER_CACHE_DISABLE: 'true',
  };
  delete env.WAYLAND_DISPLAY;

  // One MiniBrowser for each device pixel ratio, started when first asked for: GTK scales
  // a whole window by GDK_SCALE, a whole number, and the driver has no emulation of it.
  const sessions = new Map();
  const drivers = [];
  async function startSession(scale) {
    let base;
    for (let attempt = 0; ; ++attempt) {
      const port = await freePort();
      const driver = spawn(driverPath, [`--port=${port}`, '--host=local'], {
        env: { ...env, GDK_SCALE: String(scale), GDK_DPI_SCALE: '1' },
        stdio: ['ignore', 'ignore', 'ignore'],
      });
      children.push(driver);
      drivers.push(driver);
      base = `http://127.0.0.1:${port}`;
      try {
        await waitForDriver(base, 20000);
        break;
      } catch (error) {
        driver.kill();
        if (attempt >= 2) throw error;
      }
    }
    const session = await WebDriverSession.create(base, {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary, args: ['--automation'] },
    });
    // The window's size for a viewport of width x height: MiniBrowser's toolbar takes its part.
    await session.setWindowRect({ x: 0, y: 0, width: 800, height: 600 });
    const inner = await session.evaluate(() => [window.innerWidth, window.innerHeight]);
    session.chrome = { width: 800 - inner[0], height: 600 - inner[1] };
    return session;
  }
  async function sessionFor(scale) {
    if (!sessions.has(scale)) sessions.set(scale, startSession(scale));
    return sessions.get(scale);
  }
  try {
    await sessionFor(1);
  } catch (error) {
    endChildren();
    throw error;
  }

  return {
    name: 'webkit',
    canScale: (scale) => Number.isInteger(scale) && scale >= 1 && scale <= 3,
    // WebKitGTK has no touch events, and its driver taps as a mouse.
    canTouch: false,
    async open(url, { width = 800, height = 500, scale = 1, initScripts = [] } = {}) {
      if (!this.canScale(scale)) throw new Error(`no MiniBrowser at devicePixelRatio ${scale}`);
      const session = await sessionFor(scale);
      const { chrome } = session;
      await session.navigate('about:blank');
      await session.setWindowRect({ width: width + chrome.width, height: height + chrome.height });
      await session.navigate(injectInto(url, [problemRecorder, ...initScripts].join('\n')));
      const sized = await session.evaluate(() => [window.innerWidth, window.innerHeight]);
      if (sized[0] !== width || sized[1] !== height)
        throw new Error(`the viewport is ${sized.join(' x ')}, not ${width} x ${height}`);
      const keyActions = (actions) => session.actions([{ type: 'key', id: 'keyboard', actions }]);
      const pointer = (pointerType, actions) => session.actions([{
        type: 'pointer', id: pointerType, parameters: { pointerType }, actions,
      }]);
      return {
        evaluate: (fn, arg) => session.evaluate(fn, arg),
        async press(key) {
          const values = key.split('+').map(webDriverKey);
          await keyActions([...values.map((value) => ({ type: 'keyDown', value })),
                            ...values.reverse().map((value) => ({ type: 'keyUp', value }))]);
          await session.releaseActions();
        },
        click: (selector) => session.click(selector),
        async tap(selector) {
          const [x, y] = await session.evaluate(centreOf, selector);
          await pointer('touch', [{ type: 'pointerMove', x, y, origin: 'viewport', duration: 0 },
                                  { type: 'pointerDown', button: 0 },
                                  { type: 'pointerUp', button: 0 }]);
          await session.releaseActions();
        },
        async mouse(steps) {
          const actions = [];
          for (const step of steps) {
            if (step.move) {
              actions.push({ type: 'pointerMove', x: Math.round(step.move[0]),
                             y: Math.round(step.move[1]), origin: 'viewport', duration: 0 });
            }
            if (step.down) actions.push({ type: 'pointerDown', button: 0 });
            if (step.up) actions.push({ type: 'pointerUp', button: 0 });
          }
          await pointer('mouse', actions);
        },
        async touch() {
          throw new Error('WebKitGTK has no touch events');
        },
        async wheel(x, y, dx, dy) {
          await session.actions([{ type: 'wheel', id: 'wheel', actions: [
            { type: 'scroll', x, y, deltaX: dx, deltaY: dy, origin: 'viewport', duration: 0 }] }]);
        },
        setInputFile: (selector, path) => session.sendKeys(selector, path),
        async screenshot(path) {
          writeFileSync(path, Buffer.from(await session.screenshot(), 'base64'));
        },
        problems: () => session.evaluate(() => window.pageProblems || []),
        close: () => session.navigate('about:blank'),
      };
    },
    async close() {
      // The browsers the drivers started end with their sessions; they are waited for (and
      // ended, should they linger) before their home goes.
      const browsers = drivers.flatMap((driver) => childrenOf(driver.pid));
      try {
        for (const session of sessions.values()) await (await session).close();
        await waitForExit(browsers, 10000);
      } finally {
        for (const pid of browsers) {
          try {
            process.kill(pid);
          } catch {
            // gone already
          }
        }
        const exits = children.map((child) =>
          child.exitCode === null && child.signalCode === null
            ? new Promise((resolve) => child.once('exit', resolve)) : null);
        endChildren();
        await Promise.all(exits);
        process.off('exit', endChildren);
        rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      }
    },
  };
}
