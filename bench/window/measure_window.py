#!/usr/bin/env python3
"""Measures the window host under a private Xvfb (run by hand, not part of ctest).

  bench/window/measure_window.py BUILD_DIR [--seconds 20] [--driver software|opengl|...]

Reports CPU seconds per wall second on the menu (the pulse changes a colour every frame) and in
a still picture, peak RSS, start-up time to the first presented frame, frame pacing from the
host's trace and key-to-frame latency (keyboard byte to the first frame presented after it).
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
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


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime, stime


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def read_trace(path):
    frames, keys = [], []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) != 3:
                continue
            t = float(parts[0])
            if parts[1] == "frame":
                frames.append((t, int(parts[2])))
            elif parts[1] == "key":
                keys.append((t, int(parts[2], 16)))
    return frames, keys


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True, timeout=10)


def tap(env, key, hold=0.06):
    xdotool(env, "keydown", key)
    time.sleep(hold)
    xdotool(env, "keyup", key)


def measure_cpu(pid, seconds):
    c0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - c0) / (time.monotonic() - t0), t0, time.monotonic()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build_dir")
    ap.add_argument("--seconds", type=float, default=20)
    ap.add_argument("--driver", default=None, help="SDL render driver (SDL_RENDER_DRIVER)")
    args = ap.parse_args()
    binary = os.path.join(args.build_dir, "host", "velquorinth")
    xvfb, display = start_xvfb()
    tmp = tempfile.mkdtemp(prefix="velq-bench-")
    trace = os.path.join(tmp, "trace")
    env = dict(os.environ, DISPLAY=display, VELQUORINTH_HOST="window", VELQUORINTH_TRACE=trace)
    if args.driver:
        env["SDL_RENDER_DRIVER"] = args.driver
    prog = None
    try:
        spawned = time.monotonic()
        prog = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out = subprocess.run(["xdotool", "search", "--sync", "--name", "velquorinth 1997"], env=env,
                             capture_output=True, text=True, timeout=10).stdout.split()
        xdotool(env, "windowfocus", "--sync", out[0])
        time.sleep(1.0)

        menu_cpu, m0, m1 = measure_cpu(prog.pid, args.seconds)

        # Key-to-frame latency on the menu: Down and Up in turn, well apart.
        presses = []
        for i in range(20):
            presses.append(time.monotonic())
            tap(env, "Down" if i % 2 == 0 else "Up")
            time.sleep(0.25)

        tap(env, "Return")
        time.sleep(2.0)
        still_cpu, s0, s1 = measure_cpu(prog.pid, args.seconds)
        rss = peak_rss_kib(prog.pid)

        for _ in range(2):
            tap(env, "Escape")
            time.sleep(0.4)
        stdout, _ = prog.communicate(timeout=10)
        status = prog.returncode
    finally:
        if prog and prog.poll() is None:
            prog.kill()
            prog.wait()
        xvfb.send_signal(signal.SIGTERM)
        xvfb.wait(timeout=10)

    frames, keys = read_trace(trace)
    startup_ms = (frames[0][0] - spawned) * 1000
    menu_frames = [(t, n) for t, n in frames if m0 <= t <= m1]
    gaps = [b[0] - a[0] for a, b in zip(menu_frames, menu_frames[1:])]
    # Unchanged frames are not presented, so the rate comes from the frame numbers.
    fps = (menu_frames[-1][1] - menu_frames[0][1]) / (menu_frames[-1][0] - menu_frames[0][0])
    next_gaps = [b[0] - a[0] for a, b in zip(menu_frames, menu_frames[1:]) if b[1] == a[1] + 1]
    period = 449 * 900 / 28.322e6
    t0, n0 = menu_frames[0]
    late = [t - t0 - (n - n0) * period for t, n in menu_frames]
    numbers = [n for _, n in menu_frames]
    skipped = sum(b - a - 1 for a, b in zip(numbers, numbers[1:]))
    still_frames = sum(1 for t, _ in frames if s0 <= t <= s1)
    latencies = []
    for t, byte in keys:
        if byte in (0x48, 0x50):  # the make code after E0: Up, Down
            after = [ft for ft, _ in frames if ft > t]
            if after:
                latencies.append((after[0] - t) * 1000)
    print(f"render driver            : {args.driver or 'SDL default'}")
    print(f"menu CPU                 : {menu_cpu:.4f} core over {args.seconds:.0f} s")
    print(f"still picture CPU        : {still_cpu:.4f} core over {args.seconds:.0f} s "
          f"({still_frames} frames presented)")
    print(f"peak RSS                 : {rss / 1024:.1f} MiB")
    print(f"start-up to first frame  : {startup_ms:.1f} ms (from spawn)")
    print(f"menu frames per second   : {fps:.3f} ({len(menu_frames)} presented, {skipped} unchanged not presented)")
    print(f"gap between next frames  : median {statistics.median(next_gaps) * 1000:.2f} ms, "
          f"largest {max(next_gaps) * 1000:.2f} ms; largest gap of all {max(gaps) * 1000:.2f} ms")
    print(f"drift from the 70.087 Hz schedule: {(max(late) - min(late)) * 1000:.2f} ms peak to peak")
    if latencies:
        print(f"key-to-frame latency     : median {statistics.median(latencies):.2f} ms, "
              f"largest {max(latencies):.2f} ms over {len(latencies)} keys")
    print(f"exit status / stdout     : {status} / {stdout!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
