// velquorinth.html in Debian's chromium, driven through the DevTools protocol: what it shows is
// compared pixel for pixel with the simulator's frames of the same states.
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const { PNG } = require('pngjs');
const { launch } = require('./browser');
const { spawnSync } = require('node:child_process');
const { PAGE, SIM, W, H, sleep, serve, pagePixels, simulate, sameApartFromPulse } = require('./support');

const fileUrl = 'file://' + PAGE;
const digest = (pixels) => crypto.createHash('sha1').update(pixels).digest('hex');

// The scenario: each key held four frames, far apart in the simulation. A state to compare is
// reached some frames after its key; its window spans a whole pulse on the menu (the bar glows
// black to red and back in about 130 frames) and the blink in a picture.
const MENU = 150, PICTURE = 40;
const scenario = [
  { key: 'ArrowDown', sim: 'down', at: 100 },
  { key: 'ArrowDown', sim: 'down', at: 150 },
  { key: 'ArrowDown', sim: 'down', at: 200, state: 'menu on Tutorial', window: [260, 260 + MENU] },
  { key: 'Enter', sim: 'enter', at: 500, state: 'Tutorial, top', window: [540, 540 + PICTURE] },
  { key: 'End', sim: 'end', at: 800, state: 'Tutorial, bottom', window: [1060, 1060 + PICTURE] },
  { key: 'Home', sim: 'home', at: 1300, state: 'Tutorial, top again', window: [1560, 1560 + PICTURE] },
  { key: 'Escape', sim: 'esc', at: 1800, state: 'menu on Tutorial again', window: [1860, 1860 + MENU] },
  { key: 'Escape', sim: 'esc', at: 2300 },
];
const START = [30, 30 + MENU];  // the menu before any key
const HOLD_FRAMES = 4;

function scriptOf(steps) {
  return steps.map((s) => `${s.at} press ${s.sim}\n${s.at + HOLD_FRAMES} release ${s.sim}\n`).join('');
}

// Digests of every frame of each window of a simulation.
function reference(steps, windows) {
  const sim = simulate(scriptOf(steps), windows);
  try {
    const sets = windows.map(([from, to]) => {
      const set = new Set();
      for (let f = from; f <= to; ++f) set.add(digest(sim.frame(f)));
      return set;
    });
    return { sets, stdout: sim.stdout };
  } finally {
    sim.remove();
  }
}

// Waits until the page's picture is one of the frames of `set`; fails after `ms` with the
// picture saved for a look.
async function expectShown(page, set, label, ms = 8000) {
  const until = Date.now() + ms;
  let pixels;
  for (;;) {
    pixels = await pagePixels(page);
    if (set.has(digest(pixels))) return pixels;
    if (Date.now() > until) break;
    await sleep(150);
  }
  const png = new PNG({ width: W, height: H });
  pixels.copy(png.data);
  const file = path.join(os.tmpdir(), `velq-page-${label.replace(/\W+/g, '-')}.png`);
  fs.writeFileSync(file, PNG.sync.write(png));
  assert.fail(`the page does not show the simulator's "${label}" (the page's picture: ${file})`);
}

let browser, server, ref;

async function open(url, { touch = false, setup } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.setViewport({ width: 1000, height: 800, hasTouch: touch, isMobile: touch });
  if (setup) await page.evaluateOnNewDocument(setup);
  await page.goto(url);
  return page;
}

async function running(page) {
  await page.waitForFunction(() => window.velquorinth.state === 'running' && window.velquorinth.shown > 0);
}

// A key held for `ms`, from the keyboard or from the on-screen key.
async function holdKey(page, key, ms, touch) {
  if (!touch) {
    await page.keyboard.down(key);
    await sleep(ms);
    await page.keyboard.up(key);
    return;
  }
  const box = await (await page.$(`#touch-keys [data-code="${key}"]`)).boundingBox();
  await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  await sleep(ms);
  await page.touchscreen.touchEnd();
}

async function runScenario(page, touch) {
  await running(page);
  await expectShown(page, ref.sets[0], 'menu at the start');
  let window = 1;
  for (const step of scenario) {
    await holdKey(page, step.key, 60, touch);
    await sleep(200);  // past the eight frames in which the menu takes no second key
    if (step.state) await expectShown(page, ref.sets[window++], step.state);
  }
  await page.waitForFunction(() => window.velquorinth.state === 'ended');
}

before(async () => {
  assert.ok(fs.existsSync(PAGE), `${PAGE} is missing: build it with ./web.sh --build`);
  ref = reference(scenario, [START, ...scenario.filter((s) => s.state).map((s) => s.window)]);
  browser = await launch();
  server = await serve();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

describe('loading', () => {
  for (const [name, url] of [['file://', () => fileUrl], ['127.0.0.1', () => server.url]]) {
    test(`from ${name}: the menu on a 4:3 canvas, and no request beyond the page`, async () => {
      const requests = [];
      const page = await browser.newPage();
      page.on('request', (r) => requests.push(r.url()));
      await page.setViewport({ width: 1000, height: 800 });
      await page.goto(url());
      await running(page);
      await expectShown(page, ref.sets[0], 'menu at the start');
      assert.deepEqual(requests, [url()]);
      const shape = await page.evaluate(() => {
        const c = document.getElementById('screen').getBoundingClientRect();
        const s = document.getElementById('stage').getBoundingClientRect();
        const el = document.getElementById('screen');
        return { w: c.width, h: c.height, left: c.left - s.left, right: s.right - c.right,
                 top: c.top - s.top, bottom: s.bottom - c.bottom, bw: el.width, bh: el.height,
                 title: document.title, label: el.getAttribute('aria-label') };
      });
      assert.ok(Math.abs(shape.w * 3 - shape.h * 4) <= 4, `4:3: ${shape.w}x${shape.h}`);
      assert.ok(Math.abs(shape.left - shape.right) <= 1 && Math.abs(shape.top - shape.bottom) <= 1, 'centred');
      assert.equal(shape.bw % W, 0, 'enlarged by a whole factor');
      assert.equal(shape.bh % H, 0, 'enlarged by a whole factor');
      assert.equal(shape.title, 'velquorinth 1997');
      assert.match(shape.label, /velquorinth 1997/);
      await page.close();
    });
  }
});

describe('keys', () => {
  test('Down x3, Enter, End, Home, Esc, Esc: the simulator\'s screens, then the farewell', async () => {
    const page = await open(fileUrl);
    await runScenario(page, false);
    const end = await page.evaluate(() => ({
      text: document.getElementById('output').textContent,
      shown: !document.getElementById('farewell').hidden,
      status: window.velquorinth.status,
    }));
    assert.deepEqual(end, { text: ref.stdout.trim(), shown: true, status: 18 });
    assert.equal(end.text, 'velquorinth 1997');
    // The screen as the program left it: cleared, black but for the cursor in the top left cell.
    const pixels = await pagePixels(page);
    for (let y = 0; y < H; ++y) {
      for (let x = y < 16 ? 9 : 0; x < W; ++x) {
        const i = (y * W + x) * 4;
        assert.deepEqual([...pixels.subarray(i, i + 3)], [0, 0, 0], `pixel ${x},${y}`);
      }
    }
    // A fresh start: a new machine whose program starts from its load-time state.
    await page.keyboard.press('Enter');
    await running(page);
    await expectShown(page, ref.sets[0], 'menu after a fresh start');
    assert.equal(await page.evaluate(() => document.getElementById('farewell').hidden), true);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a tap whose release comes at once still moves the highlight', async () => {
    const one = reference([{ sim: 'down', at: 100 }, { sim: 'esc', at: 400 }], [[160, 160 + MENU]]);
    const page = await open(fileUrl);
    await running(page);
    await expectShown(page, ref.sets[0], 'menu at the start');
    await page.evaluate(() => {
      for (const type of ['keydown', 'keyup']) {
        window.dispatchEvent(new KeyboardEvent(type, { code: 'ArrowDown', key: 'ArrowDown', bubbles: true }));
      }
    });
    await expectShown(page, one.sets[0], 'menu on Results');
    await page.close();
  });

  test('a held Down is let go when the page loses focus', async () => {
    const page = await open(fileUrl);
    await running(page);
    await page.keyboard.down('ArrowDown');
    // While Down is held the highlight moves every eight frames, five times from the top
    // entry before it reaches the bottom one: the focus goes after two.
    await sleep(150);
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    await sleep(100);
    const first = await pagePixels(page);
    await sleep(700);
    const later = await pagePixels(page);
    assert.ok(sameApartFromPulse(first, later), 'the highlight stopped when the focus went');
    await page.keyboard.up('ArrowDown');
    await page.close();
  });

  test('the page keeps the pack\'s keys from the browser and passes the others on', async () => {
    const page = await open(fileUrl);
    await running(page);
    await page.evaluate(() => {
      window.seen = [];
      window.addEventListener('keydown', (e) => window.seen.push([e.code, e.defaultPrevented]));
    });
    const cases = [['ArrowDown', true], ['Tab', true], ['PageDown', true], ['KeyA', false],
                   ['Space', false], ['F1', false]];
    for (const [code] of cases) await page.keyboard.press(code);
    await page.keyboard.down('Control');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.up('Control');
    const seen = await page.evaluate(() => window.seen);
    assert.deepEqual(seen.filter(([c]) => c !== 'ControlLeft'), [...cases, ['ArrowLeft', false]]);
    await page.close();
  });

  test('Alt+Enter asks for full screen and never reaches the program', async () => {
    const page = await open(fileUrl, {
      setup: () => {
        window.fullscreenAsked = 0;
        Element.prototype.requestFullscreen = function () { window.fullscreenAsked++; return Promise.resolve(); };
      },
    });
    await running(page);
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    await sleep(400);
    assert.equal(await page.evaluate(() => window.fullscreenAsked), 1);
    await expectShown(page, ref.sets[0], 'menu, nothing opened', 1000);
    await page.close();
  });

  test('a picture at rest stops the loop, a tall one too, and a key still wakes it', async () => {
    // One that fits the screen waits for a key: one sleep without end. The Editorial polls the
    // retrace every frame; while its frames repeat the page sleeps a bound at a time.
    for (const { picture, keys, mostSleeps } of [
      { picture: 'Lotos, which fits the screen', keys: ['End', 'Enter'], mostSleeps: 1 },
      { picture: 'the Editorial, taller than the screen', keys: ['Enter'], mostSleeps: 2 },
    ]) {
      const page = await open(fileUrl);
      await running(page);
      for (const key of keys) {
        await holdKey(page, key, 60);
        await sleep(300);
      }
      await sleep(700);
      const before = await page.evaluate(() => window.velquorinth.sleeps);
      await sleep(2000);
      const slept = await page.evaluate(() => window.velquorinth.sleeps) - before;
      assert.ok(slept <= mostSleeps, `${picture}: ${slept} sleeps in two seconds at rest`);
      const shown = await page.evaluate(() => window.velquorinth.shown);
      await holdKey(page, 'Escape', 60);
      await page.waitForFunction((n) => window.velquorinth.shown > n, { timeout: 1000 }, shown);
      await page.close();
    }
  });

  test('while the page is hidden the emulated time stands still', async () => {
    const page = await open(fileUrl);
    await running(page);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await sleep(300);
    await setHidden(true);
    const hiddenAt = await page.evaluate(() => window.velquorinth.frame);
    await sleep(1500);
    assert.ok(await page.evaluate(() => window.velquorinth.frame) <= hiddenAt + 1, 'no frame while hidden');
    await setHidden(false);
    const shownAt = Date.now();
    await sleep(700);
    const frames = await page.evaluate(() => window.velquorinth.frame) - hiddenAt;
    const expected = (Date.now() - shownAt) * 0.070087;
    // Going on where it stopped: no catch-up of the 105 frames the hidden time would have held.
    assert.ok(frames > expected - 20 && frames < expected + 20, `${frames} frames in ${Date.now() - shownAt} ms`);
    await page.close();
  });
});

describe('touch', () => {
  test('the same scenario through the on-screen keys, and a fresh start with their Enter', async () => {
    const page = await open(server.url, { touch: true });
    assert.equal(await page.evaluate(() => document.getElementById('touch-keys').hidden), false);
    await runScenario(page, true);
    assert.equal(await page.evaluate(() => document.getElementById('output').textContent), 'velquorinth 1997');
    await holdKey(page, 'Enter', 60, true);
    await running(page);
    await expectShown(page, ref.sets[0], 'menu after a fresh start');
    await page.close();
  });

  test('an on-screen key is down while touched and up when let go; the canvas is no key', async () => {
    const page = await open(server.url, { touch: true });
    await running(page);
    const canvas = await (await page.$('#screen')).boundingBox();
    await page.touchscreen.tap(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
    await expectShown(page, ref.sets[0], 'menu after touching the canvas', 1000);
    const key = await (await page.$('#touch-keys [data-code="ArrowDown"]')).boundingBox();
    await page.touchscreen.touchStart(key.x + key.width / 2, key.y + key.height / 2);
    await sleep(150);
    assert.equal(await page.evaluate(() => document.querySelector('[data-code="ArrowDown"]').classList.contains('down')), true);
    const held = await pagePixels(page);
    await sleep(300);
    assert.ok(!sameApartFromPulse(held, await pagePixels(page)), 'the highlight moves while the key is touched');
    await page.touchscreen.touchEnd();
    await sleep(200);
    const released = await pagePixels(page);
    await sleep(500);
    assert.ok(sameApartFromPulse(released, await pagePixels(page)), 'and stops when it is let go');
    await page.close();
  });
});

describe('faults', () => {
  const cases = [
    ['no WebAssembly', () => { delete window.WebAssembly; }, /needs WebAssembly/],
    ['no 2D canvas', () => { HTMLCanvasElement.prototype.getContext = () => null; }, /no 2D canvas/],
    ['a failed instantiation', () => {
      WebAssembly.instantiate = () => Promise.reject(new Error('out of memory'));
    }, /could not start: out of memory/],
    ['a broken module', () => {
      WebAssembly.compile = () => Promise.reject(new TypeError('bad magic number'));
    }, /could not start: bad magic number/],
  ];
  for (const [name, setup, message] of cases) {
    test(`${name}: a readable message on the page`, async () => {
      const page = await open(fileUrl, { setup });
      await page.waitForFunction(() => window.velquorinth && window.velquorinth.state === 'failed');
      const shown = await page.evaluate(() => {
        const m = document.getElementById('message');
        return { hidden: m.hidden, text: m.textContent, height: m.getBoundingClientRect().height };
      });
      assert.equal(shown.hidden, false);
      assert.ok(shown.height > 0);
      assert.match(shown.text, message);
      await page.close();
    });
  }
});

// velquorinth.html#show: the pack's own show (docs/show.keys), built into the page.
describe('show', () => {
  test('#show plays the show under its title until a key takes over', async () => {
    const show = fs.readFileSync(path.join(__dirname, '..', '..', 'docs', 'show.keys'), 'utf8');
    // The show opens Editorial at frame 140 and scrolls it from 352: its top between.
    const start = show.split('\n').filter((l) => /^\d+ /.test(l) && Number(l.split(' ')[0]) < 300);
    const sim = simulate(start.join('\n') + '\n2000 press esc\n2004 release esc\n2100 press esc\n2104 release esc\n',
                         [[145, 350]]);
    const editorial = new Set();
    try {
      for (let f = 145; f <= 350; ++f) editorial.add(digest(sim.frame(f)));
    } finally {
      sim.remove();
    }
    const page = await open(fileUrl + '#show');
    await running(page);
    assert.equal(await page.evaluate(() => document.title), 'velquorinth 1997 \u00b7 Show \u00b7 any key takes over');
    await expectShown(page, editorial, 'the show\'s Editorial');
    // The user's Enter closes it and ends the show: the title as ever, and the show's next key
    // (Down, at frame 352) never comes: the menu stays on Editorial.
    await page.keyboard.press('Enter');
    await expectShown(page, ref.sets[0], 'the menu on Editorial after the user took over');
    assert.equal(await page.evaluate(() => document.title), 'velquorinth 1997');
    await sleep(3500);
    await expectShown(page, ref.sets[0], 'still the menu on Editorial', 500);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// The Pack panel: the credits of every entry, and its files made in the page, byte for byte the
// files velquorinth --export writes (the PNG pixel for pixel).
describe('pack', () => {
  test('the panel lists every entry\'s credits and makes its PNG, .ans and .bin', async () => {
    const bin = path.join(path.dirname(SIM), '..', 'velquorinth');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velq-pack-'));
    try {
      const made = spawnSync(bin, ['--export', dir], { encoding: 'utf8' });
      assert.equal(made.status, 0, made.stderr);
      const page = await open(fileUrl);
      await running(page);
      await page.click('#pack-toggle');
      const rows = await page.evaluate(() => [...document.querySelectorAll('#pack tbody tr')].map(
        (r) => [...r.cells].map((c) => c.textContent)));
      assert.equal(rows.length, 13);
      assert.deepEqual(rows[0], ['Menu', 'Zeilenbruch', 'Kachelwerk', '1997-03-29', 'PNGANSBIN']);
      assert.deepEqual(rows.find((r) => r[0] === 'Dampflok'), ['Dampflok', 'Kohlenklau', '\u2014', '1997-03-29', 'PNGANSBIN']);
      assert.equal(await page.evaluate(() => document.getElementById('pack').hidden), false);
      for (const [i, [label]] of rows.entries()) {
        for (const ext of ['.bin', '.ans', '.png']) {
          const bytes = Buffer.from(await page.evaluate(async (i, ext) => {
            const blob = await window.velquorinth.packFile(i, ext);
            return [...new Uint8Array(await blob.arrayBuffer())];
          }, i, ext));
          const theirs = fs.readFileSync(path.join(dir, label + ext));
          if (ext !== '.png') {
            assert.ok(bytes.equals(theirs), `${label}${ext} differs from the export's`);
          } else {
            const a = PNG.sync.read(bytes), b = PNG.sync.read(theirs);
            assert.deepEqual([a.width, a.height], [b.width, b.height], `${label}.png's size`);
            assert.ok(a.data.equals(b.data), `${label}.png's pixels differ from the export's`);
          }
        }
      }
      // A download is a file named after the entry.
      const name = await page.evaluate(() => new Promise((done) => {
        const click = HTMLAnchorElement.prototype.click;
        HTMLAnchorElement.prototype.click = function () {
          if (!this.download) return click.call(this);  // the panel's own link
          HTMLAnchorElement.prototype.click = click;
          done(this.download);
        };
        document.querySelector('#pack tbody tr:nth-child(9) a[data-ext=".ans"]').click();
      }));
      assert.equal(name, rows[8][0] + '.ans');
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
