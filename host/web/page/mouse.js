// The mouse on the picture: the wheel moves the highlight and scrolls (one Up or Down press a
// notch, spaced by the host so each one counts; a touchpad's stream of small steps adds up to
// notches there), a left click is Enter (on the menu only on the highlighted entry; never the
// click that only gives the page or the picture the focus), the right button Esc.
const velqMouse = (() => {
  'use strict';
  const FOCUS_CLICK_MS = 300;  // a press this soon after the page got the focus is the focusing click
  const PIXELS_PER_NOTCH = 100;
  const LINES_PER_NOTCH = 3;

  // A wheel event as notches, positive towards the user (down). A whole notch from a wheel
  // (50 px or more in one event, as every wheel sends) counts at least once; smaller steps
  // are fractions the host adds up.
  function notches(e) {
    const d = e.deltaY;
    if (e.deltaMode === 1) return d / LINES_PER_NOTCH;
    if (e.deltaMode === 2) return d * 3;
    if (Math.abs(d) >= PIXELS_PER_NOTCH / 2) return Math.sign(d) * Math.max(1, Math.round(Math.abs(d) / PIXELS_PER_NOTCH));
    return d / PIXELS_PER_NOTCH;
  }

  // env: { canvas, wheel(notches), tap(code), activate(x, y) }
  function attach(env) {
    const c = env.canvas;
    let focusedAt = -Infinity;
    window.addEventListener('focus', (e) => { focusedAt = e.timeStamp; });
    let focusing = false;
    c.addEventListener('pointerdown', (e) => {
      if (e.pointerType !== 'mouse') return;
      // The picture or the page had no focus yet: this click gives it, nothing more.
      focusing = document.activeElement !== c || !document.hasFocus() || e.timeStamp - focusedAt < FOCUS_CLICK_MS;
      if (e.button === 2) e.preventDefault();
    });
    c.addEventListener('pointerup', (e) => {
      if (e.pointerType !== 'mouse' || focusing) return;
      if (e.button === 0) env.activate(e.clientX, e.clientY);
      else if (e.button === 2) env.tap('Escape');
    });
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    c.addEventListener('wheel', (e) => {
      e.preventDefault();
      if (e.ctrlKey) return;  // a pinch on a touchpad: no zoom, and no key
      const n = notches(e);
      if (n !== 0) env.wheel(n);
    }, { passive: false });
  }

  return { attach, notches };
})();
