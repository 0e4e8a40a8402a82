// The page hidden for real (another tab brought to the front, as a user switching tabs does)
// and shown again, keys around it, and a page too busy to run the program for a while.
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const { after, before, test } = require('node:test');
const { launch } = require('./browser');
const { PAGE, sleep, pagePixels, simulate, sameApartFromPulse } = require('./support');

const url = 'file://' + PAGE;
const digest = (pixels) => crypto.createHash('sha1').update(pixels).digest('hex');
const FRAME_RATE = 70.087 / 1000;  // frames a millisecond

let browser, onResults;

before(async () => {
  // The menu after one Down: every frame of a whole pulse of the highlight on Results.
  const sim = simulate('100 press down\n104 release down\n400 press esc\n404 release esc\n', [[160, 300]]);
  try {
    onResults = new Set();
    for (let f = 160; f <= 300; ++f) onResults.add(digest(sim.frame(f)));
  } finally {
    sim.remove();
  }
  browser = await launch();
});

after(async () => {
  await browser?.close();
});

// `noBlur`: the page never hears of the focus going, as where hiding a page takes no focus
// from it; only the hiding itself then lets go of the keys.
async function open({ noBlur = false } = {}) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({ width: 1000, height: 800 });
  if (noBlur) {
    await page.evaluateOnNewDocument(() => {
      window.addEventListener('blur', (e) => e.stopImmediatePropagation(), true);
    });
  }
  await page.goto(url);
  await page.waitForFunction(() => window.velquorinth.state === 'running' && window.velquorinth.shown > 0);
  await sleep(300);
  return page;
}

// Another tab in front hides the page; bringing it back shows it.
async function hide(page) {
  page.cover = await browser.newPage();
  await page.cover.bringToFront();
  await page.waitForFunction(() => document.hidden);
}
async function show(page) {
  await page.bringToFront();
  await page.cover.close();
  await page.waitForFunction(() => !document.hidden);
}

const frame = (page) => page.evaluate(() => window.velquorinth.frame);

// Frames the page runs in `ms` after it is shown: the emulated clock's rate, going on where it
// stopped.
async function framesAfterShowing(page, ms) {
  const from = await frame(page);
  const at = Date.now();
  await sleep(ms);
  return { frames: (await frame(page)) - from, expected: (Date.now() - at) * FRAME_RATE };
}

test('hidden, the program sleeps until shown; shown, it runs on at its pace', async () => {
  const page = await open();
  await hide(page);
  await sleep(200);  // the page has let go and gone to sleep
  const sleeps = await page.evaluate(() => window.velquorinth.sleeps);
  const at = Date.now();
  await sleep(1500);
  const woken = (await page.evaluate(() => window.velquorinth.sleeps)) - sleeps;
  // None is needed; one a second for whatever the browser still delivers.
  assert.ok(woken <= 2, `${woken} wake-ups in ${Date.now() - at} ms hidden`);
  await show(page);
  const { frames, expected } = await framesAfterShowing(page, 700);
  assert.ok(Math.abs(frames - expected) < 15, `${frames} frames in 0.7 s shown, about ${expected.toFixed(0)} wanted`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('losing the focus while hidden leaves the page running when shown', async () => {
  const page = await open();
  await hide(page);
  await sleep(200);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await sleep(200);
  await show(page);
  const { frames, expected } = await framesAfterShowing(page, 700);
  assert.ok(Math.abs(frames - expected) < 15, `${frames} frames in 0.7 s shown, about ${expected.toFixed(0)} wanted`);
  await page.close();
});

// Hiding lets go of every key: a key still down on the keyboard (no release ever came, the
// browser sends none to a hidden page) no longer moves the highlight once the page is back.
test('a key held while the page is hidden is let go, and stays let go when it is shown', async () => {
  const page = await open({ noBlur: true });
  await page.keyboard.down('ArrowDown');
  await sleep(150);  // the highlight moves every eight frames while Down is held
  await hide(page);
  await sleep(300);
  await show(page);
  await sleep(150);
  const first = await pagePixels(page);
  await sleep(700);
  assert.ok(sameApartFromPulse(first, await pagePixels(page)), 'the highlight stopped when the page was hidden');
  await page.keyboard.up('ArrowDown');
  await page.close();
});

// A tap (press and release in one go) and then a page too busy to run the program for 300 ms
// (some twenty frames): the program still sees the key for its frames, late.
test('a tap before the page is kept busy still moves the highlight', async () => {
  const page = await open();
  await page.evaluate(() => {
    for (const type of ['keydown', 'keyup']) {
      window.dispatchEvent(new KeyboardEvent(type, { code: 'ArrowDown', key: 'ArrowDown', bubbles: true }));
    }
    const end = performance.now() + 300;
    while (performance.now() < end) { /* busy */ }
  });
  const until = Date.now() + 5000;
  let shown = false;
  while (!shown && Date.now() < until) {
    shown = onResults.has(digest(await pagePixels(page)));
    if (!shown) await sleep(100);
  }
  assert.ok(shown, 'the highlight moved to Results');
  await page.close();
});
