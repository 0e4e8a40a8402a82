#!/usr/bin/env node
// Measures velquorinth.html (run by hand, not part of the tests; needs `npm ci` in tests/web):
//
//   node bench/web/measure_web.js [--page build/web/velquorinth.html] [--build build/release]
//                                 [--seconds 20] [--pacing 60]
//
// The file's size raw and gzipped; navigation to the first frame on the canvas (headless, from
// file://); CPU of the browser's own processes on the menu and in a still picture, headless and
// on a private Xvfb, beside the window host on the same Xvfb; frame pacing; key-to-frame latency
// from the keyboard and from the on-screen keys.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawn, execFileSync } = require('node:child_process');
const { launch } = require('../../tests/web/browser');
const { option, PAGE, TICK, sleep, cpuOver } = require('./common');

const root = path.resolve(__dirname, '../..');
const BUILD = path.resolve(option('build', path.join(root, 'build/release')));
const SECONDS = Number(option('seconds', 20));
const PACING = Number(option('pacing', 60));
const PERIOD_MS = 449 * 900 / 28.322e6 * 1000;

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN; };
const f2 = (x) => x.toFixed(2);

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve({ xvfb, display: ':' + text.trim() });
    });
    xvfb.on('exit', () => reject(new Error('Xvfb did not start')));
  });
}

// The page opened and running, in a touch-screen viewport when `touch` is set.
async function openPage(browser, { hash = '', touch = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 760, ...(touch ? { hasTouch: true, isMobile: true } : {}) });
  await page.goto('file://' + PAGE + hash);
  await page.waitForFunction(() => window.velquorinth.state === 'running' && window.velquorinth.shown > 0);
  return page;
}

// Browser CPU on the menu, then in the still picture Enter opens.
async function browserCpu(browser) {
  const page = await openPage(browser);
  const pid = browser.process().pid;
  await sleep(1000);
  const menu = await cpuOver(pid, SECONDS);
  await page.keyboard.down('Enter');
  await sleep(60);
  await page.keyboard.up('Enter');
  await sleep(2000);
  const still = await cpuOver(pid, SECONDS);
  await page.close();
  return { menu, still };
}

async function windowCpu(display) {
  const env = { ...process.env, DISPLAY: display, VELQUORINTH_HOST: 'window' };
  const prog = spawn(path.join(BUILD, 'host/velquorinth'), [], { env, stdio: 'ignore' });
  try {
    const id = execFileSync('xdotool', ['search', '--sync', '--name', 'velquorinth 1997'], { env, encoding: 'utf8', timeout: 10000 }).split('\n')[0];
    execFileSync('xdotool', ['windowfocus', '--sync', id], { env, timeout: 10000 });
    await sleep(1000);
    const menu = await cpuOver(prog.pid, SECONDS);
    execFileSync('xdotool', ['keydown', 'Return'], { env });
    await sleep(60);
    execFileSync('xdotool', ['keyup', 'Return'], { env });
    await sleep(2000);
    const still = await cpuOver(prog.pid, SECONDS);
    return { menu, still };
  } finally {
    prog.kill('SIGTERM');
  }
}

// Latency in a trace: each key's down event to the first frame that moves the highlight (two
// entries repainted, where the pulse alone repaints one), and to the next frame shown at all.
function keyLatencies(trace) {
  const frames = trace.filter((e) => e[1] === 'frame');
  const latencies = [], nextFrame = [];
  for (const e of trace.filter((x) => x[1] === 'down')) {
    const after = frames.filter((x) => x[0] > e[0]);
    const moved = after.find((x) => x[6] > 16);
    if (moved) latencies.push(moved[0] - e[0]);
    if (after.length) nextFrame.push(after[0][0] - e[0]);
  }
  return { latencies, nextFrame };
}

// Frames shown on the menu over `seconds`, and the latency of Down and Up there.
async function pacingAndLatency(browser) {
  const page = await openPage(browser, { hash: '#trace' });
  await sleep(500);
  const from = await page.evaluate(() => performance.now());
  await sleep(PACING * 1000);
  const to = await page.evaluate(() => performance.now());
  for (let i = 0; i < 20; ++i) {
    const key = i % 2 === 0 ? 'ArrowDown' : 'ArrowUp';
    await page.keyboard.down(key);
    await sleep(50);
    await page.keyboard.up(key);
    await sleep(250);
  }
  const trace = await page.evaluate(() => window.velquorinth.trace);
  await page.close();
  const frames = trace.filter((e) => e[1] === 'frame');
  const menu = frames.filter((e) => e[0] >= from && e[0] <= to);
  const numbers = menu.map((e) => e[2]);
  const skipped = numbers.slice(1).reduce((n, v, i) => n + (v - numbers[i] - 1), 0);
  const gaps = menu.slice(1).map((e, i) => e[0] - menu[i][0]);
  const late = menu.map((e) => e[0] - menu[0][0] - (e[2] - menu[0][2]) * PERIOD_MS);
  const { latencies, nextFrame } = keyLatencies(trace);
  const fps = (menu[menu.length - 1][2] - menu[0][2]) / ((menu[menu.length - 1][0] - menu[0][0]) / 1000);
  return { count: menu.length, skipped, fps, gaps, late, latencies, nextFrame };
}

// The on-screen Down and Up keys touched in a touch-screen page: touch to the highlight moved.
async function touchLatency(browser) {
  const page = await openPage(browser, { hash: '#trace', touch: true });
  await sleep(500);
  for (let i = 0; i < 20; ++i) {
    const code = i % 2 === 0 ? 'ArrowDown' : 'ArrowUp';
    const box = await (await page.$(`#touch-keys [data-code="${code}"]`)).boundingBox();
    await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
    await sleep(60);
    await page.touchscreen.touchEnd();
    await sleep(250);
  }
  const trace = await page.evaluate(() => window.velquorinth.trace);
  await page.close();
  return keyLatencies(trace).latencies;
}

async function firstFrame(browser) {
  const times = [];
  for (let i = 0; i < 10; ++i) {
    const page = await openPage(browser, { hash: '#trace' });
    // The page's clock starts at the navigation; 'drawn' is the first draw on the visible canvas.
    await page.waitForFunction(() => window.velquorinth.trace.some((e) => e[1] === 'drawn'));
    times.push(await page.evaluate(() => window.velquorinth.trace.find((e) => e[1] === 'drawn')[0]));
    await page.close();
  }
  return times;
}

async function main() {
  const raw = fs.readFileSync(PAGE);
  const gz = zlib.gzipSync(raw, { level: 9 });
  console.log(`file                       : ${PAGE}`);
  console.log(`size                       : ${raw.length} bytes raw (${f2(raw.length / 1024)} KiB), ${gz.length} bytes gzipped -9 (${f2(gz.length / 1024)} KiB)`);

  const headless = await launch();
  try {
    const first = await firstFrame(headless);
    console.log(`navigation to first frame  : median ${f2(median(first))} ms, largest ${f2(Math.max(...first))} ms over ${first.length} loads (headless, file://)`);
    const cpu = await browserCpu(headless);
    console.log(`browser CPU, headless      : menu ${cpu.menu.toFixed(4)} core, still picture ${cpu.still.toFixed(4)} core over ${SECONDS} s`);
    const p = await pacingAndLatency(headless);
    console.log(`menu frames over ${PACING} s     : ${p.count} shown, ${f2(p.fps)} frames per second, ${p.skipped} frame numbers not shown`);
    console.log(`gap between shown frames   : median ${f2(median(p.gaps))} ms, largest ${f2(Math.max(...p.gaps))} ms`);
    console.log(`drift from 70.087 Hz       : ${f2(Math.max(...p.late) - Math.min(...p.late))} ms peak to peak`);
    console.log(`key to highlight moved     : median ${f2(median(p.latencies))} ms, largest ${f2(Math.max(...p.latencies))} ms over ${p.latencies.length} keys`);
    console.log(`key to next frame shown    : median ${f2(median(p.nextFrame))} ms, largest ${f2(Math.max(...p.nextFrame))} ms`);
    const touch = await touchLatency(headless);
    console.log(`touch key to highlight     : median ${f2(median(touch))} ms, largest ${f2(Math.max(...touch))} ms over ${touch.length} touches`);
  } finally {
    await headless.close();
  }

  const { xvfb, display } = await startXvfb();
  try {
    const headful = await launch({ headless: false, env: { ...process.env, DISPLAY: display } });
    let web;
    try {
      web = await browserCpu(headful);
    } finally {
      await headful.close();
    }
    const win = await windowCpu(display);
    console.log(`browser CPU on Xvfb        : menu ${web.menu.toFixed(4)} core, still picture ${web.still.toFixed(4)} core over ${SECONDS} s`);
    console.log(`window host CPU, same Xvfb : menu ${win.menu.toFixed(4)} core, still picture ${win.still.toFixed(4)} core over ${SECONDS} s`);
    console.log(`browser / window           : menu ${f2(web.menu / win.menu)}x, still picture ${f2(web.still / Math.max(win.still, 1 / TICK / SECONDS))}x`);
  } finally {
    xvfb.kill('SIGTERM');
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
