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
  // Each test starts with the keys shown, whatever an earlier one left in the page's storage.
  else await page.evaluateOnNewDocument(() => { try { localStorage.removeItem('velquorinth.help'); } catch (_) { /* none */ } });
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

describe('the mouse', () => {
  test('a wheel notch is one Down; a touchpad\'s small steps add up; three quick notches are three', async () => {
    const page = await open();
    const [x, y] = await cellCentre(page, 5, 40);
    await page.mouse.move(x, y);
    await page.mouse.wheel({ deltaY: 100 });
    await expectShown(page, ref.results, 'menu on Results after a notch');
    // Back up by a stream of small steps: 30 of 4 px make one notch and no more.
    for (let i = 0; i < 30; ++i) await page.mouse.wheel({ deltaY: -4 });
    await expectShown(page, ref.start, 'menu on Editorial after a touchpad\'s stream');
    for (let i = 0; i < 3; ++i) await page.mouse.wheel({ deltaY: 120 });
    await expectShown(page, ref.tutorialMenu, 'menu on Tutorial after three notches');
    assert.deepEqual(await unmoved(page), STILL);
    await page.close();
  });

  test('a left click on the highlighted entry opens it, the right button closes it; the focusing click does nothing', async () => {
    const page = await open();
    await page.mouse.click(...await cellCentre(page, 13, 4));  // "Results", not highlighted
    await sleep(300);
    await expectShown(page, ref.start, 'menu, nothing opened', 1000);
    // The focus on a button: the click on the picture only brings it back.
    await page.keyboard.press('F6');
    assert.equal(await page.evaluate(() => document.activeElement.tagName), 'BUTTON');
    await page.mouse.click(...await cellCentre(page, 12, 4));  // "Editorial", highlighted
    await sleep(300);
    await expectShown(page, ref.start, 'menu, the focusing click opened nothing', 1000);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.mouse.wheel({ deltaY: 100 });
    await expectShown(page, ref.results, 'menu on Results');
    await page.mouse.click(...await cellCentre(page, 13, 4));
    await expectShown(page, ref.open, 'Results, top');
    await page.mouse.click(...await cellCentre(page, 5, 40), { button: 'right' });
    await expectShown(page, ref.back, 'menu on Results after the right button');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('the keyboard alone', () => {
  test('Tab goes to the pack; F6 reaches the buttons, Tab moves between them, Esc or F6 goes back', async () => {
    const page = await open();
    const focus = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
    assert.equal(await focus(), 'screen', 'the picture has the focus as the page opens');
    await page.keyboard.press('Tab');
    assert.equal(await focus(), 'screen', 'Tab is the program\'s');
    await page.keyboard.press('F6');
    assert.equal(await focus(), 'fullscreen');
    await page.keyboard.press('Tab');
    assert.equal(await focus(), 'help-toggle');
    await page.keyboard.press('Enter');  // the button's, not the program's
    assert.equal(await page.evaluate(() => document.getElementById('help-toggle').getAttribute('aria-expanded')), 'false');
    await expectShown(page, ref.start, 'menu, nothing opened by the button\'s Enter', 1000);
    assert.equal(await focus(), 'help-toggle', 'the focus stays for the keyboard');
    await page.keyboard.press('Escape');
    assert.equal(await focus(), 'screen');
    await page.keyboard.press('F6');
    await page.keyboard.press('F6');
    assert.equal(await focus(), 'screen');
    await page.keyboard.press('ArrowDown');
    await expectShown(page, ref.results, 'menu on Results');
    await page.close();
  });

  test('a key event without a code is taken by its key', async () => {
    const page = await open();
    await page.evaluate(() => {
      for (const type of ['keydown', 'keyup']) {
        window.dispatchEvent(new KeyboardEvent(type, { code: '', key: 'ArrowDown', bubbles: true, cancelable: true }));
      }
    });
    await expectShown(page, ref.results, 'menu on Results');
    await page.close();
  });
});

// The page's accessibility tree as Chromium gives it to assistive technology.
async function axTree(page) {
  const cdp = await page.createCDPSession();
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  return nodes.filter((n) => !n.ignored).map((n) => ({
    role: n.role?.value, name: n.name?.value || '', live: n.properties?.find((p) => p.name === 'live')?.value?.value,
  }));
}
async function expectInTree(page, predicate, what, ms = 4000) {
  const until = Date.now() + ms;
  let nodes;
  do {
    nodes = await axTree(page);
    if (nodes.some(predicate)) return nodes;
    await sleep(100);
  } while (Date.now() < until);
  assert.fail(`${what} is not in the accessibility tree`);
}

describe('a screen reader', () => {
  test('the picture is named after what it shows; its text is read; the highlight and the farewell are said', async () => {
    const page = await open();
    const nodes = await expectInTree(page, (n) => n.role === 'image' && n.name === 'velquorinth 1997: the menu, Editorial highlighted',
                                     'the menu, named');
    assert.ok(nodes.some((n) => n.role === 'status' && n.live === 'polite'), 'a polite live region');
    // The screen's text: the menu's words, with its umlauts.
    await expectInTree(page, (n) => n.role === 'StaticText' && n.name.includes('Lindenbrück'), 'the menu\'s text');
    await page.keyboard.press('ArrowDown');
    await expectInTree(page, (n) => n.role === 'StaticText' && n.name === 'Results', 'the highlight said');
    for (const key of ['ArrowDown', 'ArrowDown']) {
      await sleep(200);
      await page.keyboard.press(key);
    }
    await sleep(200);
    await page.keyboard.press('Enter');
    await expectInTree(page, (n) => n.role === 'image' && n.name === 'velquorinth 1997: Tutorial', 'the Tutorial, named');
    await expectInTree(page, (n) => n.role === 'StaticText' && n.name === 'Tutorial, opened', 'the picture said');
    // The German document, readable where the canvas is not.
    const text = await page.evaluate(() => document.getElementById('screen-lines').textContent);
    assert.equal(text.split('\n').length, 25);
    await sleep(300);
    await page.keyboard.press('Escape');
    await sleep(300);
    await page.keyboard.press('Escape');
    await expectInTree(page, (n) => n.role === 'StaticText' && /ended: velquorinth 1997/.test(n.name), 'the farewell said');
    await page.close();
  });

  test('the same names for a piece of art: its label and artist', async () => {
    const page = await open();
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']) {
      await page.keyboard.press(key);
      await sleep(200);
    }
    await expectInTree(page, (n) => n.role === 'image' && n.name === 'velquorinth 1997: Dampflok / Kohlenklau', 'Dampflok, named');
    await page.close();
  });
});

describe('the pace', () => {
  // Frames the program completed, and display refreshes, over 1.5 s of the pulse.
  const count = (page) => page.evaluate(async () => {
    let refreshes = 0;
    const f0 = window.velquorinth.frame, t0 = performance.now();
    await new Promise((done) => {
      const tick = () => { refreshes++; if (performance.now() - t0 < 1500) requestAnimationFrame(tick); else done(); };
      requestAnimationFrame(tick);
    });
    const drawn = (window.velquorinth.trace || []).filter((e) => e[0] >= t0 && e[1] === 'drawn').length;
    return { frames: window.velquorinth.frame - f0, refreshes, drawn, said: document.getElementById('help-pace').textContent };
  });

  test('#pace=display: one frame each display refresh, said on the page, and the keys work as ever', async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 800 });
    await page.goto(server.url + '#pace=display&trace');
    await page.waitForFunction(() => window.velquorinth.shown > 0);
    const { frames, refreshes, drawn, said } = await count(page);
    assert.ok(Math.abs(frames - refreshes) <= 2, `${frames} frames in ${refreshes} refreshes`);
    // Each of them drawn (but the pulse's few frames that change nothing).
    assert.ok(drawn >= frames - 5, `${drawn} of ${frames} frames drawn`);
    assert.match(said, /display refresh/);
    await page.keyboard.press('ArrowDown');
    await expectShown(page, ref.results, 'menu on Results, display-paced');
    await page.close();
  });

  test('by default the pack\'s own 70 Hz, said on the page; a pace it does not know is said too', async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 800 });
    await page.goto(server.url + '#pace=fast');
    await page.waitForFunction(() => window.velquorinth.shown > 0);
    const { frames, said } = await count(page);
    assert.ok(frames > 1.5 * 70.087 - 10 && frames < 1.5 * 70.087 + 10, `${frames} frames in 1.5 s`);
    assert.match(said, /70 Hz \(pace=fast is neither emulated nor display\)/);
    await page.close();
  });
});

describe('the page\'s smaller parts', () => {
  test('without JavaScript the message is seen, and no control shows', async () => {
    const page = await open({ js: false });
    const seen = await page.evaluate(() => {
      const p = document.querySelector('.noscript');
      const r = p.getBoundingClientRect();
      const buttons = [...document.querySelectorAll('button')].filter((b) => b.getBoundingClientRect().width > 0);
      return { top: r.top, height: r.height, bottom: r.bottom, buttons: buttons.length, vh: window.innerHeight };
    });
    assert.ok(seen.height > 0 && seen.top >= 0 && seen.bottom <= seen.vh, `the message at ${seen.top}..${seen.bottom}`);
    assert.equal(seen.buttons, 0);
    await page.close();
  });

  test('with reduced motion asked for, the page\'s own motion stays still', async () => {
    for (const [motion, animation] of [['reduce', 'none'], ['no-preference', 'hint-in']]) {
      const page = await open();
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: motion }]);
      await page.mouse.click(...await cellCentre(page, 14, 4));  // not the highlight: the hint shows
      const style = await page.evaluate(() => {
        const hint = document.getElementById('hint');
        return { shown: !hint.hidden, animation: getComputedStyle(hint).animationName,
                 transition: getComputedStyle(document.getElementById('fullscreen')).transitionDuration };
      });
      assert.deepEqual(style, { shown: true, animation, transition: motion === 'reduce' ? '0s' : '0.12s' }, motion);
      await page.close();
    }
  });

  test('the screen is kept awake only while a show asks for it', async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      window.locks = { asked: 0, released: 0 };
      Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
        request: async () => {
          window.locks.asked++;
          const lock = new EventTarget();
          lock.release = async () => { window.locks.released++; lock.dispatchEvent(new Event('release')); };
          return lock;
        },
      } });
    });
    await page.goto(server.url);
    await page.waitForFunction(() => window.velquorinth.state === 'running' && window.velquorinth.shown > 0);
    await page.keyboard.press('ArrowDown');
    await sleep(500);
    assert.deepEqual(await page.evaluate(() => window.locks), { asked: 0, released: 0 }, 'playing by hand keeps no lock');
    await page.evaluate(() => window.velquorinth.keepAwake(true));
    await page.waitForFunction(() => window.locks.asked === 1);
    await page.evaluate(() => window.velquorinth.keepAwake(false));
    await page.waitForFunction(() => window.locks.released === 1);
    await page.close();
  });

  test('the tab\'s icon is the pack\'s 32x32 icon', async () => {
    const page = await open();
    const href = await page.evaluate(() => document.querySelector('link[rel=icon]').href);
    assert.match(href, /^data:image\/png;base64,/);
    const png = PNG.sync.read(Buffer.from(href.slice(href.indexOf(',') + 1), 'base64'));
    assert.deepEqual([png.width, png.height], [32, 32]);
    assert.ok(png.data.some((v, i) => i % 4 !== 3 && v > 0), 'not blank');
    await page.close();
  });

  test('the picture is scaled by the nearest whole factor; in full screen the bar goes; at the end it lists no keys', async () => {
    const page = await open({ width: 1100, height: 860 });
    // 1100 px wide: 825 px high at 4:3 (a factor of 2.06 on the 400 rows); flooring would be 1.
    assert.deepEqual(await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]),
                     [1440, 800]);
    await page.evaluate(() => document.getElementById('app').requestFullscreen());
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 3000 });
    await page.waitForFunction(() => document.getElementById('bar').getBoundingClientRect().height === 0, { timeout: 3000 });
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 3000 });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.velquorinth.state === 'ended');
    const help = await page.evaluate(() => document.getElementById('help').innerText);
    assert.doesNotMatch(help, /PgUp|scroll|opens/);
    assert.match(help, /Enter/);
    await page.close();
  });
});
