// Touch gestures on the picture, as the program's own keys, held as a keyboard holds them; a
// key let go at once stays down by the hosts' tap rule, so the program sees nothing a keyboard
// could not send. The picture follows the finger: a swipe up is Down, down is Up, left is
// Right, right is Left, held for as long as the finger stays down once the swipe is made; a
// fling up or down is PgDn or PgUp; a tap is Enter (on the menu only on the highlighted entry);
// a two-finger tap is Esc. Pinches and other gestures send nothing.
const velqGestures = (() => {
  'use strict';
  const SLOP = 10;            // CSS px a finger may wander in a tap
  const SWIPE = 24;           // CSS px that make a swipe
  const DECIDE_MS = 200;      // a swipe still going after this is held; a quicker one may be a fling
  const FLING_SPEED = 0.8;    // CSS px per ms over the last 100 ms before the finger lifts
  const FLING_DISTANCE = 60;  // CSS px
  const TAP_MS = 500;
  const SECOND_FINGER_MS = 300;  // a second finger this soon after the first makes a two-finger tap

  const direction = (dx, dy) =>
    Math.abs(dy) >= Math.abs(dx) ? (dy < 0 ? 'ArrowDown' : 'ArrowUp') : (dx < 0 ? 'ArrowRight' : 'ArrowLeft');

  // env: { canvas, press(code), release(code), tap(code), activate(x, y) } where activate is a
  // tap or click at client coordinates (Enter, with the menu's rule).
  function attach(env) {
    const fingers = new Map();  // pointerId -> { x, y }
    let g = null;               // the gesture in progress

    function distance() { return Math.hypot(g.x - g.x0, g.y - g.y0); }
    function hold() {
      if (g.held || g.kind !== 'one' || distance() < SWIPE) return;
      g.held = direction(g.x - g.x0, g.y - g.y0);
      env.press(g.held);
    }
    function flingSpeed(now) {
      const recent = g.samples.filter(([t]) => now - t <= 100);
      const [t0, x0, y0] = recent[0] || g.samples[0];
      return Math.abs(g.y - y0) / Math.max(1, now - t0);
    }
    function end(now, cancelled) {
      clearTimeout(g.timer);
      if (g.kind === 'one') {
        if (g.held) {
          env.release(g.held);
        } else if (!cancelled) {
          const d = distance(), dx = g.x - g.x0, dy = g.y - g.y0;
          if (d < SLOP && now - g.t0 < TAP_MS) {
            env.activate(g.x0, g.y0);
          } else if (d >= SWIPE) {
            const vertical = Math.abs(dy) >= Math.abs(dx);
            const fling = vertical && Math.abs(dy) >= FLING_DISTANCE && flingSpeed(now) >= FLING_SPEED;
            env.tap(fling ? (dy < 0 ? 'PageDown' : 'PageUp') : direction(dx, dy));
          }
        }
      } else if (g.kind === 'two' && !cancelled && !g.moved && now - g.t0 < TAP_MS) {
        env.tap('Escape');
      }
      g = null;
    }

    const c = env.canvas;
    c.addEventListener('pointerdown', (e) => {
      if (e.pointerType !== 'touch') return;
      e.preventDefault();
      try { c.setPointerCapture(e.pointerId); } catch (_) { /* gone already */ }
      fingers.set(e.pointerId, { x: e.clientX, y: e.clientY, x0: e.clientX, y0: e.clientY });
      const now = e.timeStamp;
      if (g === null) {
        g = { kind: 'one', t0: now, x0: e.clientX, y0: e.clientY, x: e.clientX, y: e.clientY,
              samples: [[now, e.clientX, e.clientY]], held: null, moved: false };
        g.timer = setTimeout(() => { if (g && g.kind === 'one') { g.late = true; hold(); } }, DECIDE_MS);
      } else if (g.kind === 'one' && !g.held && fingers.size === 2 && now - g.t0 < SECOND_FINGER_MS) {
        clearTimeout(g.timer);
        g.kind = 'two';
      } else if (g.kind === 'one' && !g.held) {
        g.kind = 'none';  // more fingers, later: a gesture of the browser's kind, sent nowhere
      }
    }, { passive: false });
    c.addEventListener('pointermove', (e) => {
      const f = fingers.get(e.pointerId);
      if (!f || g === null) return;
      f.x = e.clientX;
      f.y = e.clientY;
      if (g.kind === 'two') {
        if (Math.hypot(f.x - f.x0, f.y - f.y0) > 2 * SLOP) g.moved = true;  // a pinch or a drag
        return;
      }
      if (g.kind !== 'one') return;
      g.x = e.clientX;
      g.y = e.clientY;
      g.samples.push([e.timeStamp, g.x, g.y]);
      if (g.samples.length > 32) g.samples.shift();
      if (g.late) hold();
    });
    const up = (cancelled) => (e) => {
      if (!fingers.delete(e.pointerId) || g === null) return;
      if (g.kind === 'one' || fingers.size === 0) end(e.timeStamp, cancelled);
    };
    c.addEventListener('pointerup', up(false));
    c.addEventListener('pointercancel', up(true));
    // The browser's own handling (scroll, zoom, the context menu of a long press) stays off.
    c.addEventListener('touchstart', (e) => e.preventDefault(), { passive: false });
    c.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });
    c.addEventListener('contextmenu', (e) => e.preventDefault());

    // The system's Back (a gesture or a button) is Esc while the pack runs: the page keeps one
    // entry of its own in the history for it to take.
    let armed = false;
    function arm() {
      if (armed) return;
      try { history.pushState({ velquorinth: 'back' }, ''); armed = true; } catch (_) { /* not allowed */ }
    }
    window.addEventListener('popstate', () => {
      if (!armed) return;
      armed = false;
      if (env.running()) {
        env.tap('Escape');
        arm();
      }
    });
    return { arm, disarm: () => { if (armed) { armed = false; history.back(); } } };
  }

  return { attach };
})();
