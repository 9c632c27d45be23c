// A small client of classic W3C WebDriver over HTTP (node's fetch): the commands the page's
// tests use, and nothing more. https://www.w3.org/TR/webdriver2/
const elementKey = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {}

export class WebDriverSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(base, capabilities) {
    const value = await command(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    return new WebDriverSession(base, value.sessionId);
  }

  send(method, path, body) {
    return command(this.base, method, `/session/${this.id}${path}`, body);
  }

  navigate(url) { return this.send('POST', '/url', { url }); }
  setWindowRect(rect) { return this.send('POST', '/window/rect', rect); }
  screenshot() { return this.send('GET', '/screenshot'); }
  actions(actions) { return this.send('POST', '/actions', { actions }); }
  releaseActions() { return this.send('DELETE', '/actions'); }
  close() { return this.send('DELETE', ''); }

  // Runs the function's source in the page with arg and returns what it returns (or the
  // promise resolves to), as JSON; an exception in the page is one here.
  async evaluate(fn, arg) {
    const source = typeof fn === 'function' ? fn.toString() : fn;
    const script = `const [source, arg, done] = arguments;
      Promise.resolve().then(() => (0, eval)('(' + source + ')')(arg)).then(
        (value) => done({ returned: value === undefined ? null : value }),
        (error) => done({ thrown: String((error && error.stack) || error) }));`;
    const result = await this.send('POST', '/execute/async', { script, args: [source, arg ?? null] });
    if ('thrown' in result) throw new WebDriverError(`in the page: ${result.thrown}`);
    return result.returned;
  }

  async element(selector) {
    const value = await this.send('POST', '/element', { using: 'css selector', value: selector });
    return value[elementKey];
  }
  async click(selector) {
    return this.send('POST', `/element/${await this.element(selector)}/click`, {});
  }
  async sendKeys(selector, text) {
    return this.send('POST', `/element/${await this.element(selector)}/value`, { text });
  }
  elementReference(id) {
    return { [elementKey]: id };
  }
}

async function command(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let json;
  try {
    json = JSON.parse(text);
  } catch {
    throw new WebDriverError(`${method} ${path}: HTTP ${response.status}: ${text.slice(0, 200)}`);
  }
  if (!response.ok || (json.value && json.value.error)) {
    const v = json.value || {};
    throw new WebDriverError(`${method} ${path}: ${v.error || response.status}: ${v.message || text}`);
  }
  return json.value;
}

// Asks until the driver answers its status, or the time runs out.
export async function waitForDriver(base, timeoutMillis) {
  const end = Date.now() + timeoutMillis;
  for (;;) {
    try {
      const status = await command(base, 'GET', '/status');
      if (status.ready !== false) return;
    } catch (error) {
      if (Date.now() > end) throw error;
    }
    if (Date.now() > end) throw new WebDriverError('the driver did not become ready');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
