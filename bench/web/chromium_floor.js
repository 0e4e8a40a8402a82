#!/usr/bin/env node
// What headless chromium costs before the pack does anything (run by hand; needs `npm ci` in
// tests/web): CPU of the browser's processes over 10 s for an empty page, a page whose timer
// fires every frame (14 ms) doing nothing, a page that changes a small rectangle of a canvas on
// every display refresh (as the pulsing highlight does), and velquorinth.html itself: on its menu,
// in the Editorial standing still (a tall picture, which polls the retrace every frame) and in
// a picture that fits the screen.
//
//   node bench/web/chromium_floor.js [--page build/web/velquorinth.html] [--seconds 10]
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launch } = require('../../tests/web/browser');
const { option, PAGE, sleep, cpuOver } = require('./common');

const SECONDS = Number(option('seconds', 10));

const pages = {
  'empty page': '<!doctype html><body>empty</body>',
  'a timer every 14 ms': '<!doctype html><body><script>(function t() { setTimeout(t, 14); })();</script></body>',
  'a 100x16 canvas rectangle changed every refresh':
    '<!doctype html><body style="background:#000"><canvas id=c width=720 height=400 ' +
    'style="width:1200px;height:667px"></canvas><script>' +
    "const x = document.getElementById('c').getContext('2d', { alpha: false }); let v = 0;" +
    '(function f() { v = (v + 1) % 64; x.fillStyle = `rgb(${v * 4},0,0)`; x.fillRect(20, 200, 100, 16);' +
    ' requestAnimationFrame(f); })();</script></body>',
};

// Keys tapped one after another, each held 60 ms.
async function tap(page, keys) {
  for (const key of keys) {
    await page.keyboard.down(key);
    await sleep(60);
    await page.keyboard.up(key);
    await sleep(300);
  }
}

async function measure(url, keys = []) {
  const browser = await launch({});
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    await page.goto(url);
    await sleep(1000);
    await tap(page, keys);
    await sleep(2000);
    return await cpuOver(browser.process().pid, SECONDS);
  } finally {
    await browser.close();
  }
}

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velq-floor-'));
  try {
    for (const [name, html] of Object.entries(pages)) {
      const file = path.join(dir, 'page.html');
      fs.writeFileSync(file, html);
      console.log(`${name.padEnd(48)}: ${(await measure('file://' + file)).toFixed(4)} core`);
    }
    const pack = {
      'velquorinth.html on its menu': [],
      'velquorinth.html in the Editorial, standing still': ['Enter'],
      'velquorinth.html in a picture that fits the screen': ['End', 'Enter'],
    };
    for (const [name, keys] of Object.entries(pack)) {
      console.log(`${name.padEnd(48)}: ${(await measure('file://' + PAGE, keys)).toFixed(4)} core`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
})();
