#!/usr/bin/env node
// Measures how the page's picture reaches the screen (run by hand; needs `npm ci` in tests/web):
//
//   node bench/web/measure_sharpness.js [--page build/web/velquorinth.html]
//
// Blends: the share of the picture's pixels on screen that are none of the picture's own
// colours (the browser's smoothing between two), at common sizes, with the whole factor of the
// first, unsmoothed step chosen by rounding (the page's) and by flooring (for comparison), on a
// still picture (Results). Draws: in headless chromium (about 60 refreshes a second), how many
// of the frames the program completed reach the canvas, over 2 s of the menu's pulse and over
// End in the tutorial, with #pace=emulated and #pace=display.
'use strict';
const { PNG } = require('pngjs');
const { launch } = require('../../tests/web/browser');
const { PAGE, sleep } = require('./common');

const SIZES = [[1000, 800, 1], [1280, 1024, 1], [1920, 1080, 1], [1366, 768, 1], [390, 844, 3], [844, 390, 3]];

async function openPage(browser, w, h, dpr, hash = '') {
  const page = await browser.newPage();
  await page.setViewport({ width: w, height: h, deviceScaleFactor: dpr });
  await page.goto('file://' + PAGE + hash);
  await page.waitForFunction(() => window.velquorinth.state === 'running' && window.velquorinth.shown > 0);
  return page;
}

async function blends(page) {
  const colours = new Set(await page.evaluate(() => {
    const c = window.velquorinth.picture;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return [...seen];
  }));
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { x: Math.ceil(b.left), y: Math.ceil(b.top), width: Math.floor(b.width) - 1, height: Math.floor(b.height) - 1 };
  });
  const png = PNG.sync.read(await page.screenshot({ clip: r, captureBeyondViewport: false }));
  let mixed = 0;
  for (let i = 0; i < png.data.length; i += 4) {
    if (!colours.has((png.data[i] << 16) | (png.data[i + 1] << 8) | png.data[i + 2])) mixed++;
  }
  return mixed / (png.data.length / 4);
}

async function floorFactors(page) {
  await page.evaluate(() => {
    const c = document.getElementById('screen'), p = window.velquorinth.picture;
    const dpr = window.devicePixelRatio, b = c.getBoundingClientRect();
    c.width = Math.max(1, Math.floor(b.width * dpr / 720)) * 720;
    c.height = Math.max(1, Math.floor(b.height * dpr / 400)) * 400;
    const ctx = c.getContext('2d');
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(p, 0, 0, 720, 400, 0, 0, c.width, c.height);
  });
}

async function draws(browser, hash, keys) {
  const page = await openPage(browser, 1000, 800, 1, '#trace' + hash);
  for (const k of keys.before) { await page.keyboard.press(k); await sleep(200); }
  await sleep(500);
  const t0 = await page.evaluate(() => performance.now());
  const f0 = await page.evaluate(() => window.velquorinth.frame);
  if (keys.during) await page.keyboard.press(keys.during);
  await sleep(keys.ms);
  const r = await page.evaluate((t0, f0) => {
    const t = window.velquorinth.trace.filter((e) => e[0] >= t0);
    return { completed: window.velquorinth.frame - f0, drawn: t.filter((e) => e[1] === 'drawn').length };
  }, t0, f0);
  await page.close();
  return r;
}

(async () => {
  const browser = await launch();
  try {
    console.log('blends (share of the picture\'s pixels on screen that are mixtures), Results open:');
    for (const [w, h, dpr] of SIZES) {
      const page = await openPage(browser, w, h, dpr);
      await page.keyboard.press('ArrowDown');
      await sleep(200);
      await page.keyboard.press('Enter');
      await sleep(800);
      const canvas = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
      const rounded = await blends(page);
      await floorFactors(page);
      const floored = await blends(page);
      console.log(`  ${w}x${h} dpr ${dpr}: rounded ${(100 * rounded).toFixed(1)} % (canvas ${canvas.join('x')}),` +
                  ` floored ${(100 * floored).toFixed(1)} %`);
      await page.close();
    }
    console.log('frames drawn of those completed (headless, its own refresh rate):');
    for (const hash of ['&pace=emulated', '&pace=display']) {
      const pulse = await draws(browser, hash, { before: [], ms: 2000 });
      const end = await draws(browser, hash, { before: ['ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter'], during: 'End', ms: 4000 });
      console.log(`  ${hash.slice(1)}: pulse ${pulse.drawn} drawn of ${pulse.completed} frames in 2 s;` +
                  ` End in the tutorial ${end.drawn} drawn of ${end.completed} frames`);
    }
  } finally {
    await browser.close();
  }
})();
