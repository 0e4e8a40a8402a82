#!/usr/bin/env python3
"""Measures the window host under a private Xvfb, counting the whole system that shows the pack:
the process and the X server (run by hand, not part of ctest).

  bench/window/measure_window.py BUILD_DIR [--seconds 20] [--screens 1280x1024,1024x768]
                                 [--startups 15] [--driver opengl] [--pace display] [--slept 60]

For each screen size: CPU (cores, process + Xvfb) and wake-ups a second (context switches of all
the process's threads, voluntary and involuntary, from /proc) on the menu, where the pulse changes
a colour every frame, in a still picture that fits the screen, and in the Editorial standing still
(a tall picture, which polls the retrace and the keys every frame); peak RSS; shared objects mapped; frame pacing and
key-to-frame latency from the host's trace (VELQUORINTH_TRACE): from a Down or Up byte to the
first frame shown that changed more than one text row, i.e. moved the highlight; and in the
Editorial, from a Down to the first frame scrolled, after standing still for a moment and after
standing still for --slept seconds. Start-up is the
time from spawn to the first frame that shows the menu (frame 1), over several fresh starts.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from proc_stats import context_switches, peak_rss_kib, thread_cpu_seconds  # noqa: E402

PERIOD = 449 * 900 / 28.322e6


def start_xvfb(screen):
    # -noreset: a desktop's server always has clients and never starts over between programs.
    # Without it Xvfb resets when the last client leaves, and the next start's connection waits
    # for that reset (30-45 ms here), which is the server's time, not the host's.
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", screen + "x24", "-nolisten", "tcp",
                             "-noreset"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    data = b""
    deadline = time.monotonic() + 10
    while not data.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(r, 64)
        if not chunk:
            break
        data += chunk
    os.close(r)
    if not data.strip():
        proc.kill()
        sys.exit("Xvfb did not start")
    return proc, ":" + data.decode().strip()


def shared_objects(pid):
    with open(f"/proc/{pid}/maps") as f:
        return len({line.split()[-1] for line in f if ".so" in line.split()[-1]})


def read_trace(path):
    """frames: (time, number, (w, h, x, y)); keys: (time, byte)."""
    frames, keys, pace = [], [], ""
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 3:
                continue
            t = float(parts[0])
            if parts[1] == "frame":
                area = (0, 0, 0, 0)
                if len(parts) >= 4:
                    wh, x, y = parts[3].split("+")
                    w, h = wh.split("x")
                    area = (int(w), int(h), int(x), int(y))
                frames.append((t, int(parts[2]), area))
            elif parts[1] == "key":
                keys.append((t, int(parts[2], 16)))
            elif parts[1] == "pace":
                pace = " ".join(parts[2:])
    return frames, keys, pace


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True, timeout=10)


def tap(env, key, hold=0.06):
    xdotool(env, "keydown", key)
    time.sleep(hold)
    xdotool(env, "keyup", key)


def measure(pids, seconds):
    """CPU cores of each pid and wake-ups a second of the first, over `seconds`."""
    # schedstat, to the nanosecond: the tick counts of /proc/PID/stat cannot tell 0.0001 core.
    c0 = [thread_cpu_seconds(p) for p in pids]
    s0, t0 = context_switches(pids[0]), time.monotonic()
    time.sleep(seconds)
    dt = time.monotonic() - t0
    cpu = [(thread_cpu_seconds(p) - c) / dt for p, c in zip(pids, c0)]
    return cpu, (context_switches(pids[0]) - s0) / dt, t0, time.monotonic()


def wait_for_frame(trace, number, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if os.path.exists(trace):
            frames, _, _ = read_trace(trace)
            for t, n, _ in frames:
                if n >= number:
                    return t
        time.sleep(0.002)
    return None


def startups(binary, env, trace, count):
    times = []
    for _ in range(count):
        if os.path.exists(trace):
            os.unlink(trace)
        spawned = time.monotonic()
        prog = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shown = wait_for_frame(trace, 1)
        prog.send_signal(signal.SIGTERM)
        prog.wait(timeout=20)
        if shown is not None:
            times.append((shown - spawned) * 1000)
    return times


def run_screen(args, binary, screen):
    xvfb, display = start_xvfb(screen)
    tmp = tempfile.mkdtemp(prefix="velq-bench-")
    trace = os.path.join(tmp, "trace")
    env = dict(os.environ, DISPLAY=display, VELQUORINTH_HOST="window", VELQUORINTH_TRACE=trace)
    env.pop("WAYLAND_DISPLAY", None)
    if args.driver:
        env["SDL_RENDER_DRIVER"] = args.driver
    if args.pace:
        env["VELQUORINTH_PACE"] = args.pace
    prog = None
    try:
        starts = startups(binary, env, trace, args.startups)
        os.unlink(trace)
        prog = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out = subprocess.run(["xdotool", "search", "--sync", "--name", "velquorinth 1997"], env=env,
                             capture_output=True, text=True, timeout=10).stdout.split()
        xdotool(env, "windowfocus", "--sync", out[0])
        geometry = subprocess.run(["xdotool", "getwindowgeometry", out[0]], env=env, capture_output=True,
                                  text=True).stdout.split("Geometry:")[-1].strip()
        time.sleep(1.0)
        objects = shared_objects(prog.pid)

        (menu_cpu, menu_x), menu_wakes, m0, m1 = measure([prog.pid, xvfb.pid], args.seconds)

        # Key-to-frame latency on the menu: Down and Up in turn, well apart.
        for i in range(20):
            tap(env, "Down" if i % 2 == 0 else "Up")
            time.sleep(0.25)

        # A picture that fits the screen (the first art entry, four Downs away): it waits for a
        # key with nothing on the screen that can change.
        for _ in range(4):
            tap(env, "Down")
            time.sleep(0.15)
        tap(env, "Return")
        time.sleep(2.0)
        (still_cpu, still_x), still_wakes, s0, s1 = measure([prog.pid, xvfb.pid], args.seconds)
        rss = peak_rss_kib(prog.pid)

        # The Editorial, the first entry: back on the menu, Home, Enter; it stands still.
        tap(env, "Escape")
        time.sleep(0.4)
        tap(env, "Home")
        time.sleep(0.3)
        tap(env, "Return")
        time.sleep(2.0)
        (tall_cpu, tall_x), tall_wakes, e0, e1 = measure([prog.pid, xvfb.pid], args.seconds)
        # A scroll key in the Editorial after standing still a moment, and after standing still long.
        awake_from = time.monotonic()
        for i in range(12):  # down and up again in turn: the picture never reaches its end
            tap(env, "Down" if i % 2 == 0 else "Up", 0.03)
            time.sleep(0.6)
        awake_to = time.monotonic()
        time.sleep(args.slept)
        slept_from = time.monotonic()
        tap(env, "Down", 0.03)
        time.sleep(0.5)

        for _ in range(2):
            tap(env, "Escape")
            time.sleep(0.4)
        stdout, _ = prog.communicate(timeout=20)
        status = prog.returncode
    finally:
        if prog and prog.poll() is None:
            prog.kill()
            prog.wait()
        xvfb.send_signal(signal.SIGTERM)
        xvfb.wait(timeout=10)

    frames, keys, pace = read_trace(trace)
    menu_frames = [(t, n) for t, n, _ in frames if m0 <= t <= m1]
    gaps = [b[0] - a[0] for a, b in zip(menu_frames, menu_frames[1:])]
    fps = (menu_frames[-1][1] - menu_frames[0][1]) / (menu_frames[-1][0] - menu_frames[0][0])
    next_gaps = [b[0] - a[0] for a, b in zip(menu_frames, menu_frames[1:]) if b[1] == a[1] + 1]
    t0, n0 = menu_frames[0]
    late = [t - t0 - (n - n0) * PERIOD for t, n in menu_frames]
    numbers = [n for _, n in menu_frames]
    skipped = sum(b - a - 1 for a, b in zip(numbers, numbers[1:]))
    still_frames = sum(1 for t, _, _ in frames if s0 <= t <= s1)
    latencies, awake, slept = [], [], []
    for t, byte in keys:
        if byte in (0x48, 0x50):  # the make code after E0: Up, Down
            moved = [ft for ft, _, area in frames if ft > t and area[1] > 16]
            if moved:
                latency = (moved[0] - t) * 1000
                if t < e1:
                    latencies.append(latency)
                elif awake_from <= t <= awake_to:
                    awake.append(latency)
                elif t >= slept_from:
                    slept.append(latency)
    tall_frames = sum(1 for t, _, _ in frames if e0 <= t <= e1)
    print(f"== Xvfb {screen}, window {geometry}, render: {args.driver or 'in the host'}, pace: {pace}")
    print(f"menu CPU, process + X     : {menu_cpu + menu_x:.4f} core ({menu_cpu:.4f} + {menu_x:.4f}) "
          f"over {args.seconds:.0f} s")
    print(f"menu wake-ups a second    : {menu_wakes:.1f}")
    print(f"still CPU, process + X    : {still_cpu + still_x:.4f} core ({still_cpu:.4f} + {still_x:.4f}), "
          f"{still_frames} frames shown")
    print(f"still wake-ups a second   : {still_wakes:.2f}")
    print(f"Editorial CPU, process + X: {tall_cpu + tall_x:.5f} core ({tall_cpu:.5f} + {tall_x:.5f}), "
          f"{tall_frames} frames shown")
    print(f"Editorial wake-ups a second: {tall_wakes:.2f}")
    print(f"peak RSS / shared objects : {rss / 1024:.1f} MiB / {objects}")
    if starts:
        print(f"menu on screen after spawn: median {statistics.median(starts):.1f} ms, "
              f"max {max(starts):.1f} ms over {len(starts)} starts")
    print(f"menu frames per second    : {fps:.3f} ({len(menu_frames)} shown, {skipped} not shown)")
    print(f"gap between next frames   : median {statistics.median(next_gaps) * 1000:.2f} ms, "
          f"largest {max(next_gaps) * 1000:.2f} ms; largest gap of all {max(gaps) * 1000:.2f} ms")
    print(f"drift from the frame clock: {(max(late) - min(late)) * 1000:.2f} ms peak to peak")
    if latencies:
        print(f"key-to-frame latency      : median {statistics.median(latencies):.2f} ms, "
              f"largest {max(latencies):.2f} ms over {len(latencies)} keys")
    if awake and slept:
        print(f"Editorial Down to scroll  : median {statistics.median(awake):.2f} ms over {len(awake)} keys "
              f"standing still a moment; {statistics.median(slept):.2f} ms after {args.slept:.0f} s standing still")
    print(f"exit status / stdout      : {status} / {stdout!r}")
    sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build_dir")
    ap.add_argument("--seconds", type=float, default=20)
    ap.add_argument("--screens", default="1280x1024,1024x768")
    ap.add_argument("--startups", type=int, default=15)
    ap.add_argument("--driver", default=None, help="SDL render driver (SDL_RENDER_DRIVER)")
    ap.add_argument("--pace", default=None, help="VELQUORINTH_PACE")
    ap.add_argument("--slept", type=float, default=60, help="seconds the Editorial stands still before a key")
    args = ap.parse_args()
    binary = os.path.join(args.build_dir, "host", "velquorinth")
    for screen in args.screens.split(","):
        run_screen(args, binary, screen)
    return 0


if __name__ == "__main__":
    sys.exit(main())
