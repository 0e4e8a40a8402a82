// velquorinth.html on a phone (touch emulation at 390x844 and 844x390), with the mouse, with
// the keyboard alone and through the accessibility tree: what the page does for each hand and
// eye, compared with the simulator's frames of the same key presses where the pack is involved.
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const { PNG } = require('pngjs');
const { launch } = require('./browser');
const { PAGE, W, H, sleep, serve, pagePixels, simulate } = require('./support');

const digest = (pixels) => crypto.createHash('sha1').update(pixels).digest('hex');
const MENU = 150, PICTURE = 40;

// Digests of every frame of each window of a simulation of `script`.
function reference(script, windows) {
  const sim = simulate(script, windows);
  try {
    return windows.map(([from, to]) => {
      const set = new Set();
      for (let f = from; f <= to; ++f) set.add(digest(sim.frame(f)));
      return set;
    });
  } finally {
    sim.remove();
  }
}

async function expectShown(page, set, label, ms = 8000) {
  const until = Date.now() + ms;
  let pixels;
  for (;;) {
    pixels = await pagePixels(page);
    if (set.has(digest(pixels))) return;
    if (Date.now() > until) break;
    await sleep(100);
  }
  const png = new PNG({ width: W, height: H });
  pixels.copy(png.data);
  const file = path.join(os.tmpdir(), `velq-hands-${label.replace(/\W+/g, '-')}.png`);
  fs.writeFileSync(file, PNG.sync.write(png));
  assert.fail(`the page does not show the simulator's "${label}" (the page's picture: ${file})`);
}

// The simulator's states the tests reach: Down, Enter (Results), Down held to its bottom, PgUp
// (its top again), Esc (the menu on Results), Esc.
const ref = {};
const STATES = {
  results: [160, 160 + MENU], open: [450, 450 + PICTURE], bottom: [760, 760 + PICTURE],
  top: [960, 960 + PICTURE], back: [1160, 1160 + MENU],
};
const SCRIPT = '100 press down\n104 release down\n400 press enter\n404 release enter\n' +
  '600 press down\n700 release down\n900 press pgup\n904 release pgup\n1100 press esc\n1104 release esc\n' +
  '1400 press esc\n1404 release esc\n';
// Down three times: the menu on Tutorial; and Enter there.
const TUTORIAL = { menu: [360, 360 + MENU], open: [560, 560 + PICTURE] };
const SCRIPT3 = '100 press down\n104 release down\n200 press down\n204 release down\n' +
  '300 press down\n304 release down\n500 press enter\n504 release enter\n800 press esc\n804 release esc\n' +
  '1000 press esc\n1004 release esc\n';

let browser, server;

before(async () => {
  assert.ok(fs.existsSync(PAGE), `${PAGE} is missing: build it with ./web.sh --build`);
  const sets = reference(SCRIPT, Object.values(STATES));
  Object.keys(STATES).forEach((k, i) => { ref[k] = sets[i]; });
  [ref.start] = reference('300 press esc\n304 release esc\n', [[30, 30 + MENU]]);
  const t = reference(SCRIPT3, [TUTORIAL.menu, TUTORIAL.open]);
  ref.tutorialMenu = t[0];
  ref.tutorialOpen = t[1];
  browser = await launch();
  server = await serve();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function open({ width = 1000, height = 800, touch = false, dpr = 1, js = true } = {}) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({ width, height, hasTouch: touch, isMobile: touch, deviceScaleFactor: dpr });
  if (!js) await page.setJavaScriptEnabled(false);
  await page.goto(server.url);
  if (js) await page.waitForFunction(() => window.velquorinth.state === 'running' && window.velquorinth.screen !== null);
  return page;
}

const box = (page, selector) => page.evaluate((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return { x: r.left, y: r.top, w: r.width, h: r.height };
}, selector);

// The centre of a text cell of the picture on screen.
async function cellCentre(page, row, col) {
  const c = await box(page, '#screen');
  return [c.x + (col + 0.5) * c.w / 80, c.y + (row + 0.5) * c.h / 25];
}

// Fingers through the DevTools protocol, which takes several at once.
class Fingers {
  constructor(page) { this.page = page; }
  async init() { this.cdp = await this.page.createCDPSession(); return this; }
  send(type, points) {
    return this.cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 2, radiusY: 2, force: 1 })),
    });
  }
  // One finger from (x, y) moved by (dx, dy) in `steps` steps `stepMs` apart, then held `holdMs`.
  async swipe(x, y, dx, dy, { steps = 4, stepMs = 30, holdMs = 0 } = {}) {
    await this.send('touchStart', [[x, y]]);
    for (let i = 1; i <= steps; ++i) {
      await sleep(stepMs);
      await this.send('touchMove', [[x + dx * i / steps, y + dy * i / steps]]);
    }
    if (holdMs > 0) await sleep(holdMs);
    await this.send('touchEnd', []);
  }
  async tap(x, y) {
    await this.send('touchStart', [[x, y]]);
    await sleep(40);
    await this.send('touchEnd', []);
  }
  async twoFingerTap(x, y) {
    await this.send('touchStart', [[x - 40, y]]);
    await sleep(20);
    await this.send('touchStart', [[x - 40, y], [x + 40, y]]);
    await sleep(60);
    await this.send('touchEnd', []);
  }
  async pinch(x, y) {
    await this.send('touchStart', [[x - 20, y - 20]]);
    await this.send('touchStart', [[x - 20, y - 20], [x + 20, y + 20]]);
    for (let i = 1; i <= 8; ++i) {
      await sleep(20);
      await this.send('touchMove', [[x - 20 - 12 * i, y - 20 - 12 * i], [x + 20 + 12 * i, y + 20 + 12 * i]]);
    }
    await this.send('touchEnd', []);
  }
}

const unmoved = (page) => page.evaluate(() => ({
  scrollX: window.scrollX, scrollY: window.scrollY, scale: window.visualViewport.scale,
  top: window.visualViewport.offsetTop, left: window.visualViewport.offsetLeft,
}));
const STILL = { scrollX: 0, scrollY: 0, scale: 1, top: 0, left: 0 };

describe('a phone', () => {
  for (const [name, width, height] of [['portrait', 390, 844], ['landscape', 844, 390]]) {
    test(`${name} ${width}x${height}: the picture as large as the screen allows, keys beside it, big enough`, async () => {
      const page = await open({ width, height, touch: true, dpr: 3 });
      const c = await box(page, '#screen');
      assert.ok(Math.abs(c.w * 3 - c.h * 4) <= 4, `4:3: ${c.w}x${c.h}`);
      if (width < height) assert.ok(c.w >= 0.95 * width, `${c.w} of ${width} px wide`);
      else assert.ok(c.h >= 0.95 * height, `${c.h} of ${height} px high`);
      const keys = await page.evaluate(() => [...document.querySelectorAll('#touch-keys button')].map((b) => {
        const r = b.getBoundingClientRect();
        return { w: r.width, h: r.height, x: r.left, y: r.top };
      }));
      assert.equal(keys.length, 10);
      for (const k of keys) {
        assert.ok(k.w >= 44 && k.h >= 44, `an on-screen key of ${k.w}x${k.h} CSS px`);
        assert.ok(k.x >= 0 && k.y >= 0 && k.x + k.w <= width + 0.5 && k.y + k.h <= height + 0.5, 'on the screen');
        const apart = k.x >= c.x + c.w - 0.5 || k.x + k.w <= c.x + 0.5 || k.y >= c.y + c.h - 0.5 || k.y + k.h <= c.y + 0.5;
        assert.ok(apart, 'no key covers the picture');
      }
      assert.equal(await page.evaluate(() => document.getElementById('help-touch').hidden), false, 'the gestures are told');
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    test(`${name}: swipe, tap, a long swipe, a fling and two fingers drive the pack as its keys would`, async () => {
      const page = await open({ width, height, touch: true, dpr: 3 });
      const f = await new Fingers(page).init();
      const c = await box(page, '#screen');
      const [cx, cy] = [c.x + c.w / 2, c.y + c.h / 2];
      await expectShown(page, ref.start, 'menu at the start');
      await f.swipe(cx, cy + 20, 0, -40, { steps: 4, stepMs: 30 });  // short and slow: Down
      await expectShown(page, ref.results, 'menu on Results');
      // A tap on an entry that is not highlighted opens nothing, and the page says how to move.
      await f.tap(...await cellCentre(page, 12, 6));
      await sleep(300);
      await expectShown(page, ref.results, 'menu on Results, nothing opened', 1000);
      assert.equal(await page.evaluate(() => document.getElementById('hint').hidden), false);
      await f.tap(...await cellCentre(page, 13, 6));  // on "Results", highlighted
      await expectShown(page, ref.open, 'Results, top');
      await f.swipe(cx, cy + 60, 0, -80, { steps: 4, stepMs: 25, holdMs: 900 });  // held: scrolls on
      await expectShown(page, ref.bottom, 'Results, bottom');
      await f.swipe(cx, cy - 80, 0, 160, { steps: 4, stepMs: 12 });  // a fling down: PgUp
      await expectShown(page, ref.top, 'Results, top again');
      await f.twoFingerTap(cx, cy);  // Esc
      await expectShown(page, ref.back, 'menu on Results again');
      await f.pinch(cx, cy);
      await sleep(300);
      await expectShown(page, ref.back, 'menu on Results, after a pinch', 1000);
      assert.deepEqual(await unmoved(page), STILL, 'the page neither scrolled nor zoomed');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('a rotation redraws at once at the new size', async () => {
    const page = await open({ width: 390, height: 844, touch: true, dpr: 3 });
    await page.setViewport({ width: 844, height: 390, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
    await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().height >= 370, { timeout: 2000 });
    // The canvas holds the picture, not a blank left by its new size.
    const lit = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4 * 97) if (d[i] + d[i + 1] + d[i + 2] > 0) n++;
      return n;
    });
    assert.ok(lit > 100, `${lit} lit samples`);
    await page.close();
  });

  test('the Back gesture is Esc: it closes a picture and the page stays', async () => {
    const page = await open({ width: 390, height: 844, touch: true, dpr: 3 });
    const f = await new Fingers(page).init();
    const c = await box(page, '#screen');
    await f.swipe(c.x + c.w / 2, c.y + c.h / 2, 0, -40);
    await expectShown(page, ref.results, 'menu on Results');
    await f.tap(...await cellCentre(page, 13, 6));
    await expectShown(page, ref.open, 'Results, top');
    await page.goBack();
    await expectShown(page, ref.back, 'menu on Results after Back');
    assert.equal(await page.evaluate(() => window.velquorinth.state), 'running');
    await page.close();
  });
});
