// The page around velquorinth: the picture on the canvas, keys and touch keys to the program,
// the sleeps of its clock, the farewell and a fresh start.
(function () {
  'use strict';
  const W = 720, H = 400;
  const $ = (id) => document.getElementById(id);
  const app = $('app'), stage = $('stage'), canvas = $('screen'), bar = $('bar');
  const farewell = $('farewell'), output = $('output'), messageBox = $('message');
  const touchKeys = $('touch-keys');
  const hint = $('hint');

  // What tests and measurements read. `trace` (with #trace in the address) logs each frame shown
  // and each key event with the page's monotonic clock.
  const page = window.velquorinth = {
    state: 'loading', status: null, message: '', frame: -1, shown: 0, sleeps: 0, picture: null,
    trace: /(^|[#&])trace\b/.test(location.hash.slice(1)) ? [] : null,
  };
  const log = (entry) => { if (page.trace && page.trace.length < 1e6) page.trace.push(entry); };

  // The pace, chosen as the window's VELQUORINTH_PACE chooses it, in the address: #pace=emulated
  // (the default: the emulated 70.087 Hz, whatever the display does) or #pace=display (one
  // emulated frame each display refresh, so every frame is drawn once).
  const paceAsked = (/(^|[#&])pace=([^&]*)/.exec(location.hash.slice(1)) || [])[2];
  const displayPaced = paceAsked === 'display';
  page.pace = displayPaced ? 'display' : 'emulated';
  $('help-pace').textContent = (displayPaced ? 'Pace: a frame each display refresh' : 'Pace: the pack\'s own 70 Hz') +
    (paceAsked !== undefined && paceAsked !== 'display' && paceAsked !== 'emulated'
      ? ` (pace=${paceAsked.slice(0, 20)} is neither emulated nor display)` : '');

  function fail(text) {
    page.state = 'failed';
    page.message = text;
    messageBox.textContent = text;
    messageBox.hidden = false;
    farewell.hidden = true;
    // Keys and full screen mean nothing without the program.
    bar.hidden = true;
    touchKeys.hidden = true;
    hint.hidden = true;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function') {
    fail('velquorinth 1997 needs WebAssembly, which this browser lacks or has turned off.');
    return;
  }

  // The renderer's 720x400 frames go to `picture`; `canvas` shows it enlarged by the whole factor
  // nearest its size on screen, without smoothing, and the browser takes it the rest of the way
  // (up or down: rounding leaves it about a third fewer pixels to blend than flooring would;
  // bench/web/measure_sharpness.js).
  const picture = document.createElement('canvas');
  picture.width = W;
  picture.height = H;
  const pictureCtx = picture.getContext('2d', { alpha: false });
  const ctx = canvas.getContext('2d', { alpha: false });
  if (!ctx || !pictureCtx) {
    fail('velquorinth 1997 cannot draw here: the browser gives the page no 2D canvas.');
    return;
  }
  page.picture = picture;
  let fx = 1, fy = 1;

  function layout() {
    velqLayout.arrange({ app, stage, bar, keys: touchKeys });
    const dpr = window.devicePixelRatio || 1;
    const sw = stage.clientWidth, sh = stage.clientHeight;
    let w = sw, h = sh;
    if (w * 3 >= h * 4) w = h * 4 / 3; else h = w * 3 / 4;  // 4:3, like the monitor
    const dw = Math.max(1, Math.floor(w * dpr)), dh = Math.max(1, Math.floor(h * dpr));
    canvas.style.width = dw / dpr + 'px';
    canvas.style.height = dh / dpr + 'px';
    canvas.style.left = Math.floor((sw * dpr - dw) / 2) / dpr + 'px';
    canvas.style.top = Math.floor((sh * dpr - dh) / 2) / dpr + 'px';
    const nx = Math.max(1, Math.round(dw / W)), ny = Math.max(1, Math.round(dh / H));
    if (nx === fx && ny === fy && canvas.width === fx * W) return;
    fx = nx;
    fy = ny;
    canvas.width = fx * W;
    canvas.height = fy * H;
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(picture, 0, 0, W, H, 0, 0, fx * W, fy * H);
  }
  // A rotation or a resize redraws at once.
  new ResizeObserver(layout).observe(app);
  window.addEventListener('resize', layout);  // also a change of devicePixelRatio
  window.addEventListener('orientationchange', layout);
  layout();

  let pixels = null, pixelsAt = -1, dirty = null;
  function draw() {
    const { x0, y0, x1, y1 } = dirty;
    dirty = null;
    ctx.drawImage(picture, x0, y0, x1 - x0, y1 - y0, x0 * fx, y0 * fy, (x1 - x0) * fx, (y1 - y0) * fy);
    if (page.trace) log([performance.now(), 'drawn']);
  }
  function show(buffer, ptr, x, y, w, h, frame) {
    if (pixels === null || pixels.data.buffer !== buffer || pixelsAt !== ptr) {
      pixels = new ImageData(new Uint8ClampedArray(buffer, ptr, W * H * 4), W, H);
      pixelsAt = ptr;
    }
    pictureCtx.putImageData(pixels, 0, 0, x, y, w, h);
    // The canvas on screen follows once a display refresh, with what changed since; paced by
    // the display, the frame is the one this refresh completed, drawn at once.
    if (displayPaced && dirty === null) {
      dirty = { x0: x, y0: y, x1: x + w, y1: y + h };
      draw();
    } else if (dirty === null) {
      dirty = { x0: x, y0: y, x1: x + w, y1: y + h };
      requestAnimationFrame(draw);
    } else {
      dirty = { x0: Math.min(dirty.x0, x), y0: Math.min(dirty.y0, y),
                x1: Math.max(dirty.x1, x + w), y1: Math.max(dirty.y1, y + h) };
    }
    page.frame = frame;
    page.shown++;
    refreshSoon();
    if (page.trace) log([performance.now(), 'frame', frame, x, y, w, h]);
  }

  // The program sleeps here between frames, on a timer that ends at or just after the deadline.
  // Browsers hold nested timers below 4 ms back to 4 ms, so a shorter sleep resumes from a
  // message (which starts no nesting) instead.
  const channel = new MessageChannel();
  let wakeUp = null, timer = 0, sleepId = 0;
  channel.port1.onmessage = (e) => { if (e.data === sleepId) resume(); };
  function sleep(ms, wake) {
    page.sleeps++;
    wakeUp = wake;
    const id = ++sleepId;
    if (ms < 0) return;  // until an event wakes it
    if (ms >= 4) {
      timer = setTimeout(() => { timer = 0; resume(); }, Math.min(Math.ceil(ms), 0x7fffffff));
    } else if (ms >= 1) {
      timer = setTimeout(() => { timer = 0; channel.port2.postMessage(id); }, Math.min(Math.ceil(ms), 0x7fffffff));
    } else {
      channel.port2.postMessage(id);
    }
  }
  function resume() {
    if (timer !== 0) clearTimeout(timer);
    timer = 0;
    const wake = wakeUp;
    wakeUp = null;
    if (wake) wake();
  }

  // The module's own exports are called directly: its ccall would wait for the program's sleep.
  let mod = null;  // the running module
  function call(name, ...args) {
    if (mod === null || page.state !== 'running' || !mod.calledRun) return 0;
    const result = mod['_' + name](...args);
    resume();  // the program looks at what came
    return result;
  }
  function sendKey(code, down, repeat) {
    if (page.trace) log([performance.now(), down ? 'down' : 'up', code]);
    if (mod === null || !mod.calledRun || !/^[A-Za-z0-9]{1,31}$/.test(code)) return false;
    const at = mod._velq_key_code();
    for (let i = 0; i < code.length; ++i) mod.HEAPU8[at + i] = code.charCodeAt(i);
    mod.HEAPU8[at + code.length] = 0;
    const used = call('velq_key', down ? 1 : 0, repeat ? 1 : 0) === 1;
    refreshSoon();
    return used;
  }

  // Display-paced: the display's refreshes move the clock, until the program waits for a key
  // alone (twice running, since the program answers a refresh only after it).
  let refreshQueued = false, idleRefreshes = 0;
  function refreshSoon() {
    if (!displayPaced || refreshQueued || page.state !== 'running') return;
    refreshQueued = true;
    idleRefreshes = 0;
    requestAnimationFrame(refreshed);
  }
  function refreshed() {
    refreshQueued = false;
    if (page.state !== 'running' || document.hidden) return;
    idleRefreshes = call('velq_refresh') === 1 ? 0 : idleRefreshes + 1;
    if (idleRefreshes < 2) {
      refreshQueued = true;
      requestAnimationFrame(refreshed);
    }
  }
  // A key pressed and let go at once: the host holds it by the tap rule.
  function tapKey(code) {
    sendKey(code, true, false);
    sendKey(code, false, false);
  }
  function liftTouchKeys() {
    for (const b of touchKeys.querySelectorAll('.down')) b.classList.remove('down');
  }
  function releaseAll() {
    call('velq_release_all');
    liftTouchKeys();
  }

  // --- the end and a fresh start ---
  const wasmBytes = (() => {
    const text = atob($('velq-wasm').textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  })();
  let compiled = null;

  function ended(status, lines) {
    page.state = 'ended';
    page.status = status;
    mod = null;
    // What a terminal would show of standard output.
    output.textContent = lines.join('\n').replace(/\s+$/, '');
    farewell.hidden = false;
    // At the end the pack's keys no longer apply; Enter starts it again.
    setHelpText('ended');
    access.ended(output.textContent.replace(/\s+/g, ' ').trim());
    gestures.disarm();
  }

  async function start() {
    page.state = 'starting';
    page.status = null;
    farewell.hidden = true;
    page.screen = null;
    access.starting();
    setHelpText('running');
    const lines = [];
    try {
      if (compiled === null) compiled = await WebAssembly.compile(wasmBytes);
      const config = {
        velqPage: { show, sleep, hidden: () => document.hidden, ended: (status) => ended(status, lines), displayPaced,
                    screen: (news) => { page.screen = news; access.news(news); },
                    again: () => { start(); } },  // #show: the next loop, a fresh instance
        print: (line) => lines.push(line),
        printErr: (line) => console.warn(line),
        instantiateWasm(imports, done) {
          WebAssembly.instantiate(compiled, imports).then(
            (instance) => done(instance),
            (err) => fail('velquorinth 1997 could not start: ' + (err && err.message || err)));
          return {};
        },
        onAbort: (what) => fail('velquorinth 1997 stopped: ' + what),
      };
      mod = config;
      page.state = 'running';
      await createVelquorinth(config);
      refreshSoon();
    } catch (err) {
      fail('velquorinth 1997 could not start: ' + (err && err.message || err));
    }
  }
  page.start = () => { if (page.state === 'ended') start(); };
  page.module = () => (mod !== null && mod.calledRun ? mod : null);  // for the Pack panel (pack.js)

  // --- the screen read as text, gestures, the mouse ---
  const access = velqAccessibility.attach({ canvas, lines: $('screen-lines'), live: $('live') });
  page.screen = null;
  // The picture's cell under client coordinates, or null.
  function cellAt(x, y) {
    const r = canvas.getBoundingClientRect();
    const col = Math.floor((x - r.left) / r.width * 80), row = Math.floor((y - r.top) / r.height * 25);
    return col >= 0 && col < 80 && row >= 0 && row < 25 ? { row, col } : null;
  }
  let hintTimer = 0;
  function showHint(text) {
    hint.textContent = text;
    hint.hidden = false;
    clearTimeout(hintTimer);
    hintTimer = setTimeout(() => { hint.hidden = true; }, 2500);
  }
  // A tap or a click on the picture is Enter; on the menu only on the highlighted entry, so
  // nobody opens what they did not point at.
  function activate(x, y) {
    if (page.state !== 'running') return;
    const s = page.screen;
    if (s && s.menu) {
      const cell = cellAt(x, y), lit = s.highlight;
      if (!lit || !cell || cell.row !== lit.row || cell.col < lit.column || cell.col >= lit.column + lit.width) {
        showHint('Swipe, turn the wheel or use the arrow keys to move the highlight, then tap or click it' +
                 (lit ? ': ' + lit.text + ' is highlighted' : ''));
        return;
      }
    }
    hint.hidden = true;
    tapKey('Enter');
  }
  const gestures = velqGestures.attach({
    canvas, activate, tap: tapKey, running: () => page.state === 'running',
    press: (code) => sendKey(code, true, false), release: (code) => sendKey(code, false, false),
  });
  velqMouse.attach({ canvas, activate, tap: tapKey, wheel: (n) => { call('velq_wheel', n); refreshSoon(); } });
  // The system's Back is Esc once the user has touched the page (a browser ignores history
  // entries made before that).
  for (const type of ['pointerdown', 'keydown']) window.addEventListener(type, () => { if (page.state === 'running') gestures.arm(); }, true);

  // The screen kept awake while a show plays, never otherwise.
  let wakeLock = null, wakeWanted = false;
  async function holdWakeLock() {
    if (!wakeWanted || wakeLock !== null || document.hidden || !navigator.wakeLock) return;
    try {
      wakeLock = await navigator.wakeLock.request('screen');
      wakeLock.addEventListener('release', () => { wakeLock = null; });
      if (!wakeWanted) wakeLock.release();
    } catch (_) { wakeLock = null; /* refused: the screen may sleep */ }
  }
  page.keepAwake = (on) => {
    wakeWanted = !!on;
    if (wakeWanted) holdWakeLock();
    else if (wakeLock !== null) wakeLock.release().catch(() => {});
  };
  document.addEventListener('visibilitychange', () => { if (!document.hidden) holdWakeLock(); });

  // --- keys ---
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (app.requestFullscreen) {
      app.requestFullscreen().catch(() => {});
    }
  }

  // Keys whose event comes without a `code` (some on-screen keyboards, remote desktops) by their
  // `key`, for the keys the pack reads.
  const CODE_OF_KEY = {
    ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown', ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight',
    Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', PageUp: 'PageUp',
    PageDown: 'PageDown', Home: 'Home', End: 'End', Enter: 'Enter', Escape: 'Escape', Esc: 'Escape', Tab: 'Tab',
  };
  const codeOf = (e) => e.code || CODE_OF_KEY[e.key] || '';
  // Keys go to the pack while the picture (or nothing) has the focus; on the page's buttons they
  // are the page's. F6 moves between the picture and the buttons.
  const onControl = () => {
    const a = document.activeElement;
    return a !== null && a !== canvas && a !== document.body && a.closest('button, a, input') !== null;
  };
  function focusCanvas() {
    canvas.classList.add('keyed');
    canvas.focus();
  }
  canvas.addEventListener('blur', () => canvas.classList.remove('keyed'));
  function toggleFocus() {
    if (onControl()) {
      focusCanvas();
      return;
    }
    const first = [...document.querySelectorAll('#farewell button, #bar button')].find((b) => b.offsetParent !== null);
    if (first) first.focus();
  }

  window.addEventListener('keydown', (e) => {
    if (e.code === 'F6' && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      toggleFocus();
      return;
    }
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (onControl()) {
      if (codeOf(e) === 'Escape') { e.preventDefault(); focusCanvas(); }
      return;  // Tab, Enter and Space work the buttons
    }
    if (page.state === 'ended') {
      if ((e.code === 'Enter' || e.code === 'NumpadEnter') && !e.repeat && !e.ctrlKey && !e.metaKey) {
        e.preventDefault();
        start();
      }
      return;
    }
    // With Ctrl, Alt or the Windows key held the key is the browser's.
    if (e.ctrlKey || e.altKey || e.metaKey || e.isComposing) return;
    if (sendKey(codeOf(e), true, e.repeat)) e.preventDefault();
  });
  window.addEventListener('keyup', (e) => {
    if (sendKey(codeOf(e), false, false)) e.preventDefault();
  });
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', () => {
    // A hidden page lets go of every key in the program already (WebHost::set_hidden).
    call('velq_set_hidden', document.hidden ? 1 : 0);
    if (!document.hidden) refreshSoon();
    if (document.hidden) liftTouchKeys();
  });

  // On-screen keys for touch screens: each is down while touched.
  let touchScreen = false, keysShown = true;
  function showTouchKeys() {
    touchScreen = true;
    setHelpText(page.state === 'ended' ? 'ended' : 'running');
    if (!touchKeys.hidden || page.state === 'failed' || !keysShown) return;
    touchKeys.hidden = false;
    layout();
  }
  if (navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches) showTouchKeys();
  window.addEventListener('pointerdown', (e) => { if (e.pointerType === 'touch') showTouchKeys(); }, true);
  // A touch on the keys is no gesture: saying so at once keeps the browser from holding the
  // program's timers back while it waits to see whether the touch scrolls.
  touchKeys.addEventListener('touchstart', (e) => e.preventDefault(), { passive: false });
  for (const button of touchKeys.querySelectorAll('button')) {
    const code = button.dataset.code;
    const pointers = new Set();
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      try { button.setPointerCapture(e.pointerId); } catch (_) { /* released already */ }
      pointers.add(e.pointerId);
      if (pointers.size !== 1) return;
      button.classList.add('down');
      if (page.state === 'ended' && code === 'Enter') start(); else sendKey(code, true, false);
    });
    const up = (e) => {
      if (!pointers.delete(e.pointerId) || pointers.size !== 0) return;
      button.classList.remove('down');
      sendKey(code, false, false);
    };
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    button.addEventListener('lostpointercapture', up);
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  // --- the bar: full screen and the key help ---
  const helpToggle = $('help-toggle');
  // The help says what works now: the keys (and the gestures on a touch screen), or at the
  // farewell how to start again.
  function setHelpText(mode) {
    const keys = $('help-keys'), touch = $('help-touch');
    if (mode === 'ended') {
      keys.textContent = 'The pack has ended · Enter or "Start again" starts it afresh';
      keys.hidden = false;
      touch.hidden = true;
      return;
    }
    keys.textContent = keys.dataset.running || keys.textContent;
    keys.dataset.running = keys.textContent;
    keys.hidden = touchScreen;
    touch.hidden = !touchScreen;
  }
  $('help-keys').dataset.running = $('help-keys').textContent;
  function setHelp(visible) {
    bar.classList.toggle('quiet', !visible);
    keysShown = visible;
    if (touchScreen) touchKeys.hidden = !visible;
    helpToggle.textContent = visible ? 'Hide keys' : 'Keys';
    helpToggle.setAttribute('aria-expanded', String(visible));
    try { localStorage.setItem('velquorinth.help', visible ? 'shown' : 'hidden'); } catch (_) { /* none */ }
    layout();
  }
  let helpShown = true;
  try { helpShown = localStorage.getItem('velquorinth.help') !== 'hidden'; } catch (_) { /* none */ }
  setHelp(helpShown);
  // A click with the mouse gives the picture its keys back; a key (Enter, Space) leaves the
  // focus on the button for the keyboard's user.
  const back = (e) => { if (e.detail > 0) canvas.focus(); };
  helpToggle.addEventListener('click', (e) => { setHelp(bar.classList.contains('quiet')); back(e); });
  $('fullscreen').addEventListener('click', (e) => { toggleFullscreen(); back(e); });
  $('again').addEventListener('click', (e) => { page.start(); canvas.focus(); });
  document.addEventListener('fullscreenchange', () => {
    app.classList.toggle('fullscreen', document.fullscreenElement === app);
    layout();
  });
  // The controls work only with the script: they show from here on.
  bar.hidden = false;
  layout();
  canvas.focus({ preventScroll: true });

  start();
})();
