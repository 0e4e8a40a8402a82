// What the page tests share: where the page and the simulator are, a local server, the pixels
// of the page's picture, and frames of the simulator to compare them with.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { PNG } = require('pngjs');

const root = path.resolve(__dirname, '../..');
const PAGE = process.env.VELQ_PAGE || path.join(root, 'build/web/velquorinth.html');
const SIM = process.env.VELQ_SIM || path.join(root, 'build/release/host/sim/velquorinth-sim');
const W = 720, H = 400;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Serves the page, and nothing else, on 127.0.0.1 at a free port; keeps every path asked for.
async function serve(file = PAGE) {
  const body = fs.readFileSync(file);
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    if (req.url === '/velquorinth.html') {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(body);
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/velquorinth.html`;
  return { url, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

// The page's picture (the renderer's 720x400 frame as put on the canvas), RGBA.
async function pagePixels(page) {
  const b64 = await page.evaluate(() => {
    const c = window.velquorinth.picture;
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return Buffer.from(b64, 'base64');
}

// Runs the simulator with a key script and keeps the frames of the given windows ([from, to]
// pairs) as PNG files in a folder of their own; frame(f) reads one back as RGBA.
function simulate(script, windows) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velq-sim-'));
  const keys = path.join(dir, 'keys.txt');
  fs.writeFileSync(keys, script);
  const args = ['--keys', keys];
  const frames = [];
  for (const [from, to] of windows) {
    for (let f = from; f <= to; ++f) {
      frames.push(f);
      args.push('--png', `${f}:${path.join(dir, f + '.png')}`);
    }
  }
  const run = spawnSync(SIM, args, { encoding: 'utf8' });
  if (run.error) throw run.error;
  if (run.status !== 18) throw new Error(`simulator ended with ${run.status}: ${run.stderr}`);
  return {
    stdout: run.stdout,
    frame: (f) => PNG.sync.read(fs.readFileSync(path.join(dir, f + '.png'))).data,
    remove: () => fs.rmSync(dir, { recursive: true, force: true }),
  };
}

// Two pictures of the same state of the menu, taken at other moments, differ only where the
// pulse is: the highlight bar, in colour 5 with black text, where colour 5 is a shade of red.
function sameApartFromPulse(a, b) {
  const red = (p, i) => p[i + 1] === 0 && p[i + 2] === 0;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2]) continue;
    if (!(red(a, i) && red(b, i))) return false;
  }
  return true;
}

module.exports = { PAGE, SIM, W, H, sleep, serve, pagePixels, simulate, sameApartFromPulse };
