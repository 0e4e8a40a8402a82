// What the web measuring scripts share: their command-line options, the page they measure, and
// the CPU time of one browser's processes.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const support = require('../../tests/web/support');

const args = process.argv.slice(2);
// The value after --NAME on the command line, or the fallback.
const option = (name, fallback) => {
  const i = args.indexOf('--' + name);
  return i >= 0 ? args[i + 1] : fallback;
};
const PAGE = path.resolve(option('page', support.PAGE));
const TICK = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));  // a second in /proc/PID/stat

// CPU seconds of a process's threads, to the nanosecond (schedstat: the tick counts of
// /proc/PID/stat cannot tell a few milliseconds a second apart).
function processCpu(pid) {
  let total = 0;
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      total += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]) / 1e9;
    } catch (_) { /* the thread ended meanwhile */ }
  }
  return total;
}

// CPU seconds of a process and all its descendants.
function treeCpu(pid) {
  const parent = new Map(), cpu = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(entry), Number(fields[1]));
      cpu.set(Number(entry), processCpu(entry));
    } catch (_) { /* gone */ }
  }
  let total = 0;
  for (const [p, seconds] of cpu) {
    for (let q = p; q > 1; q = parent.get(q)) {
      if (q === pid) { total += seconds; break; }
    }
  }
  return total;
}

// The cores a process tree keeps busy over the next `seconds`.
async function cpuOver(pid, seconds) {
  const c0 = treeCpu(pid), t0 = Date.now();
  await support.sleep(seconds * 1000);
  return (treeCpu(pid) - c0) / ((Date.now() - t0) / 1000);
}

module.exports = { option, PAGE, TICK, sleep: support.sleep, treeCpu, cpuOver };
