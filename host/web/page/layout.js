// Where the picture and the controls go: the picture as large as the safe area allows at 4:3,
// and the key bar and on-screen keys in the room left below it (portrait) or beside it
// (landscape). Where there is none, the on-screen keys go over the picture's lower edge ("Hide
// keys" puts them away) and the bar, a line of text and two buttons, keeps its own line below.
// The on-screen keys never make the picture smaller.
const velqLayout = (() => {
  'use strict';
  const SIDE_MIN = 112;  // a column of two on-screen keys, or the bar's buttons

  function fit(w, h) {
    return w * 3 >= h * 4 ? { w: h * 4 / 3, h } : { w, h: w * 3 / 4 };
  }

  // Sets the room's class on `app` ('below', 'beside', 'over') and the stage's insets; the
  // stage is then the box the picture fills, centred.
  function arrange({ app, stage, bar, keys }) {
    const full = app.classList.contains('fullscreen');
    const aw = app.clientWidth, ah = app.clientHeight;
    const pic = fit(aw, ah);
    const showBar = !bar.hidden && !full, showKeys = !keys.hidden;
    app.classList.remove('below', 'beside', 'over');
    // Heights as the controls take them across the whole width.
    app.classList.add('below');
    const barH = showBar ? bar.offsetHeight : 0;
    const keysH = showKeys ? keys.offsetHeight : 0;
    const room = barH + keysH;
    let inset = { top: 0, right: 0, bottom: 0, left: 0 };
    if (room === 0 || ah - pic.h >= room) {
      inset.bottom = room;
    } else if ((aw - pic.w) / 2 >= SIDE_MIN) {
      app.classList.replace('below', 'beside');
      const side = Math.floor((aw - pic.w) / 2);
      app.style.setProperty('--side', side + 'px');
      inset = { top: 0, right: showKeys ? side : 0, bottom: 0, left: showBar ? side : 0 };
      // Centred in the whole width when only one side is used.
      if (!showKeys || !showBar) inset.left = inset.right = 0;
    } else {
      app.classList.replace('below', 'over');
      inset.bottom = barH;
    }
    app.style.setProperty('--bar-h', barH + 'px');
    stage.style.top = inset.top + 'px';
    stage.style.right = inset.right + 'px';
    stage.style.bottom = inset.bottom + 'px';
    stage.style.left = inset.left + 'px';
  }

  return { arrange, fit };
})();
