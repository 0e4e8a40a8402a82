// Starts Debian's chromium headless (or on a display, for measurements) for puppeteer-core.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

// CHROMIUM names the browser; else the first chromium on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (_) { /* not here */ }
    }
  }
  throw new Error('chromium not found: install the Debian package chromium or set CHROMIUM');
}

async function launch({ headless = true, env } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velq-chromium-'));
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-default-apps', '--mute-audio',
    `--user-data-dir=${profile}`,
  ];
  // The sandbox cannot start for root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: headless ? true : false, args,
    env: env || process.env, defaultViewport: null, protocolTimeout: 60000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try { await close(); } finally { fs.rmSync(profile, { recursive: true, force: true }); }
  };
  return browser;
}

module.exports = { launch, findChromium };
