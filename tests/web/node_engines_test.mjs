// The browser tests run on the Node.js that Debian 12 ships (nodejs 18), which is what
// scripts/install-deps.sh installs on a fresh machine; a machine with a newer Node.js would
// not notice a pinned package that needs more. package.json's "engines" names the versions we
// support, and every package in package-lock.json must run on all of them (npm itself only
// warns, and some packages refuse to start at run time).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';

const sourceDir = process.env.TEXSPIN_SOURCE_DIR;
const require = createRequire(join(sourceDir, 'package.json'));
const semver = require('semver');

const supported = JSON.parse(readFileSync(join(sourceDir, 'package.json'), 'utf8')).engines.node;
const lock = JSON.parse(readFileSync(join(sourceDir, 'package-lock.json'), 'utf8'));

test('every locked package runs on each Node.js that package.json supports', () => {
  const tooNew = Object.entries(lock.packages)
    .filter(([, entry]) => entry.engines?.node && !semver.subset(supported, entry.engines.node))
    .map(([path, entry]) => `${path}@${entry.version} needs node ${entry.engines.node}`);
  assert.deepEqual(tooNew, [], `package.json supports node ${supported}`);
});
