// What a screen reader gets of the pack: the canvas named after what it shows (the menu and its
// highlighted entry, or the open picture's label and artist), the screen's 80x25 characters in
// an element it reads (updated when the text changes, never for the pulse), and announcements
// of the highlighted entry, the picture opened and the farewell. The web host tells the page
// what the screen shows (host/web/screen_report.h).
const velqAccessibility = (() => {
  'use strict';
  const PACK = 'velquorinth 1997';

  // env: { canvas, lines (the <pre> of the screen's text), live (a polite live region) }
  function attach(env) {
    let screen = null;  // the last news
    let said = '';
    let textDue = null, text = '';

    function say(text) {
      if (text === said) return;
      said = text;
      env.live.textContent = text;
    }
    function label(s) {
      if (s === null || s.picture === null) return PACK + ', the art pack';
      if (s.menu) return PACK + ': the menu' + (s.highlight ? ', ' + s.highlight.text + ' highlighted' : '');
      return PACK + ': ' + s.picture;
    }
    function news(s) {
      const before = screen;
      screen = s;
      env.canvas.setAttribute('aria-label', label(s));
      if (s.menu && s.highlight && (!before || !before.menu || !before.highlight || before.highlight.text !== s.highlight.text)) {
        say(s.highlight.text + (before && before.menu ? '' : ', on the menu'));
      } else if (!s.menu && s.picture !== null && (!before || before.picture !== s.picture)) {
        say(s.picture + ', opened');
      }
      // The text at most once a display refresh, however fast a picture scrolls.
      text = s.text;
      if (textDue === null) {
        textDue = requestAnimationFrame(() => {
          textDue = null;
          if (env.lines.textContent !== text) env.lines.textContent = text;
        });
      }
    }
    function ended(farewell) {
      screen = null;
      env.canvas.setAttribute('aria-label', PACK + ', ended');
      say('The pack has ended: ' + farewell + '. Enter starts it again.');
    }
    function starting() {
      screen = null;
      said = '';
      env.canvas.setAttribute('aria-label', label(null));
    }
    return { news, ended, starting, current: () => screen };
  }

  return { attach };
})();
