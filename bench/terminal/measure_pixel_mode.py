#!/usr/bin/env python3
"""Measures the terminal host in pixel mode, in real terminals on an Xvfb of its own: kitty
(kitty graphics) and xterm as a VT340 (sixel), 80x25 cells. On the menu (the pulse), while the
tutorial scrolls (End, then Home, each a scroll through the whole document) and on the
tutorial at rest: bytes a second the host writes (its write(2) bytes, /proc/PID/io wchar),
CPU of the host and of the terminal emulator (cores), wake-ups of the host a second. Medians
over the runs; the machine's load makes CPU figures noisy. Run by hand, not in ctest.

    bench/terminal/measure_pixel_mode.py BUILD/host/velquorinth [--seconds S] [--runs N]
        [--terminals kitty,xterm] [--text]

--text runs the same in text mode (VELQUORINTH_TERMINAL=text), for comparison.
"""
import argparse, os, shutil, signal, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from proc_stats import context_switches, thread_cpu_seconds  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("binary")
parser.add_argument("--seconds", type=float, default=6.0, help="length of the menu and still measurements")
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("--terminals", default="kitty,xterm")
parser.add_argument("--text", action="store_true", help="text mode, for comparison")
args = parser.parse_args()
binary = os.path.abspath(args.binary)


def written_bytes(pid):
    with open(f"/proc/{pid}/io") as f:
        for line in f:
            if line.startswith("wchar:"):
                return int(line.split()[1])
    return 0


class Xvfb:
    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                                      "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb gave no display number")
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()

    def close(self):
        os.killpg(self.proc.pid, signal.SIGTERM)
        self.proc.wait(10)


class Session:
    """velquorinth in a terminal on `display`; its pid read from a file the shell writes."""

    def __init__(self, terminal, display):
        self.dir = tempfile.mkdtemp(prefix="velq-pixel-bench-")
        self.env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", KITTY_DISABLE_WAYLAND="1")
        pidfile = os.path.join(self.dir, "pid")
        script = os.path.join(self.dir, "run.sh")
        mode = "VELQUORINTH_TERMINAL=text" if args.text else ""
        with open(script, "w") as f:
            f.write(f"echo $$ > {pidfile}.tmp; mv {pidfile}.tmp {pidfile}\n"
                    f"exec env VELQUORINTH_HOST=terminal {mode} {binary} > /dev/null 2>&1\n")
        if terminal == "kitty":
            argv = ["kitty", "--config", "NONE", "--class", "velqbench", "-o", "initial_window_width=80c",
                    "-o", "initial_window_height=25c", "-o", "remember_window_size=no", "sh", script]
        else:
            argv = ["xterm", "-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
                    "XTerm*numColorRegisters: 256", "-b", "0", "-geometry", "80x25", "-class", "velqbench",
                    "-e", "sh", script]
        self.terminal = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         start_new_session=True)
        end = time.monotonic() + 60
        while not os.path.exists(pidfile):
            if time.monotonic() > end:
                raise RuntimeError(f"{terminal} did not start the session")
            time.sleep(0.05)
        with open(pidfile) as f:
            self.host = int(f.read())
        window = subprocess.run(["xdotool", "search", "--sync", "--class", "velqbench"], env=self.env,
                                capture_output=True, text=True).stdout.split()
        self.window = window[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env, capture_output=True)

    def key(self, name):
        subprocess.run(["xdotool", "key", name], env=self.env, capture_output=True)

    def measure(self, duration):
        c0 = thread_cpu_seconds(self.host), thread_cpu_seconds(self.terminal.pid)
        w0, b0, t0 = context_switches(self.host), written_bytes(self.host), time.monotonic()
        time.sleep(duration)
        c1 = thread_cpu_seconds(self.host), thread_cpu_seconds(self.terminal.pid)
        w1, b1, t1 = context_switches(self.host), written_bytes(self.host), time.monotonic()
        d = t1 - t0
        return {"bytes": (b1 - b0) / d, "host": (c1[0] - c0[0]) / d, "terminal": (c1[1] - c0[1]) / d,
                "wakeups": (w1 - w0) / d}

    def close(self):
        try:
            os.killpg(self.terminal.pid, signal.SIGTERM)
            self.terminal.wait(10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(self.terminal.pid, signal.SIGKILL)
        shutil.rmtree(self.dir, ignore_errors=True)


def one_run(terminal):
    x = Xvfb()
    s = None
    try:
        s = Session(terminal, x.display)
        time.sleep(3.0)  # the probe answered, the picture sent whole
        menu = s.measure(args.seconds)
        for k in ("Down", "Down", "Down", "Return"):
            s.key(k)
            time.sleep(0.3)
        time.sleep(1.5)
        # While it scrolls: End, then Home, each measured until the bytes stop.
        scrolls = []
        for k in ("End", "Home"):
            s.key(k)
            scrolls.append(s.measure(1.5))
            time.sleep(4.0)
        scroll = {key: statistics.mean(r[key] for r in scrolls) for key in scrolls[0]}
        still = s.measure(args.seconds)
        return menu, scroll, still
    finally:
        if s:
            s.close()
        x.close()


def show(name, rows):
    m = {k: statistics.median(r[k] for r in rows) for k in rows[0]}
    print(f"  {name:<10} {m['bytes'] / 1024:9.1f} KB/s  host {m['host']:.4f} core  "
          f"terminal {m['terminal']:.4f} core  {m['wakeups']:6.1f} wake-ups/s")


print(f"{binary}{' in text mode' if args.text else ''}: {args.runs} runs, medians; menu and still {args.seconds:g} s, scrolls 1.5 s after End and Home")
for terminal in args.terminals.split(","):
    if not shutil.which(terminal):
        print(f"{terminal}: not installed")
        continue
    runs = [one_run(terminal) for _ in range(args.runs)]
    kind = "text" if args.text else "kitty graphics" if terminal == "kitty" else "sixel, -ti vt340"
    print(f"{terminal} ({kind}):")
    show("menu", [r[0] for r in runs])
    show("scrolling", [r[1] for r in runs])
    show("still", [r[2] for r in runs])
