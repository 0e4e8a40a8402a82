// The Pack panel: every entry's credits, as a scene gallery gives them, and its files (PNG,
// .ans, .bin) for download. Nothing is fetched: the running module makes each file when it is
// asked for (capture/pack_files.h), the PNG from its pixels on a canvas here. Kept apart from
// the page's own script: it adds its button to the bar and its panel to the page, and reaches
// the module only through window.velquorinth.module().
'use strict';
(() => {
  const page = window.velquorinth;
  const KINDS = { '.bin': 0, '.ans': 1, '.png': 2 };
  const MIME = { '.bin': 'application/octet-stream', '.ans': 'text/plain', '.png': 'image/png' };

  const style = document.createElement('style');
  style.textContent = `
#pack { position: fixed; inset: 5% 10%; overflow: auto; background: #111; color: #ddd;
        border: 1px solid #555; padding: 0.5em 1em; z-index: 10; }
#pack table { border-collapse: collapse; width: 100%; }
#pack th, #pack td { text-align: left; padding: 2px 8px; border-bottom: 1px solid #333; }
#pack a { color: #8cf; margin-right: 0.6em; }
#pack header { display: flex; justify-content: space-between; align-items: center; }`;
  document.head.appendChild(style);

  // What the module answers, as bytes (its buffer is read at once: the next call reuses it).
  function answer(mod) {
    const at = mod._velq_pack_data(), size = mod._velq_pack_size();
    return mod.HEAPU8.slice(at, at + size);
  }
  function credits(mod) {
    const out = [];
    const n = mod._velq_pack_count();
    for (let i = 0; i < n; ++i) {
      mod._velq_pack_credits(i);
      const [label, author, group, date, rows] = new TextDecoder('latin1').decode(answer(mod)).split('\t');
      out.push({ label, author, group, date: `${date.slice(0, 4)}-${date.slice(4, 6)}-${date.slice(6, 8)}`,
                 rows: Number(rows) });
    }
    return out;
  }
  let list = null;  // the credits, read once

  // Entry i's file as a Blob; null while no module runs.
  page.packFile = async (i, ext) => {
    const mod = page.module();
    if (mod === null || !(ext in KINDS) || !mod._velq_pack_file(i, KINDS[ext])) return null;
    const bytes = answer(mod);
    if (ext !== '.png') return new Blob([bytes], { type: MIME[ext] });
    const height = bytes.length / (720 * 4);
    const canvas = document.createElement('canvas');
    canvas.width = 720;
    canvas.height = height;
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer), 720, height), 0, 0);
    return new Promise((done) => canvas.toBlob(done, 'image/png'));
  };

  const panel = document.createElement('section');
  panel.id = 'pack';
  panel.hidden = true;
  panel.setAttribute('aria-label', 'The pack');
  panel.innerHTML = '<header><h2>velquorinth 1997 \u00b7 the pack</h2><button type="button">Close</button></header>' +
                    '<p class="note"></p><table><thead><tr><th>Title</th><th>Artist</th><th>Group</th><th>Date</th>' +
                    '<th>Files</th></tr></thead><tbody></tbody></table>';
  // Keys typed here are the panel's, not the pack's.
  panel.addEventListener('keydown', (e) => e.stopPropagation());
  panel.addEventListener('keyup', (e) => e.stopPropagation());
  document.getElementById('app').appendChild(panel);
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'pack-toggle';
  button.textContent = 'Pack';
  button.setAttribute('aria-controls', 'pack');
  document.getElementById('bar').appendChild(button);

  function fill() {
    const mod = page.module();
    const note = panel.querySelector('.note');
    if (list === null && mod !== null) list = credits(mod);
    note.textContent = list === null ? 'The files are made by the running pack: start it to make them.' : '';
    const body = panel.querySelector('tbody');
    body.textContent = '';
    for (const [i, c] of (list || []).entries()) {
      const row = body.insertRow();
      for (const text of [c.label, c.author, c.group || '\u2014', c.date]) row.insertCell().textContent = text;
      const files = row.insertCell();
      for (const ext of ['.png', '.ans', '.bin']) {
        const a = document.createElement('a');
        a.href = '#';
        a.textContent = ext.slice(1).toUpperCase();
        a.dataset.ext = ext;
        a.addEventListener('click', async (e) => {
          e.preventDefault();
          const blob = await page.packFile(i, ext);
          if (blob === null) return;
          const url = URL.createObjectURL(blob);
          const save = document.createElement('a');
          save.href = url;
          save.download = c.label + ext;
          save.click();
          setTimeout(() => URL.revokeObjectURL(url), 10000);
        });
        files.appendChild(a);
      }
    }
  }
  function toggle(show) {
    panel.hidden = !show;
    button.setAttribute('aria-expanded', String(show));
    if (show) fill();
  }
  button.addEventListener('click', () => toggle(panel.hidden));
  panel.querySelector('header button').addEventListener('click', () => toggle(false));
})();
