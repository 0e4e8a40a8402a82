#!/usr/bin/env python3
"""Measures the terminal host as it is shown: velquorinth in an 80x25 tmux pane (a private server,
status line off, one client attached on a pseudo-terminal this script reads), in truecolor and in
256 colours. For the menu, for a still picture that fits the screen and for the Editorial standing
still (a tall picture, which polls the retrace and the keys every frame): CPU of the host and of tmux (server and
client), wake-ups of the host a second, bytes the host writes to the pane a second. Start-up to the
first drawn frame and peak RSS on a bare pseudo-terminal whose size is set before the exec.
Medians over the runs. Run by hand, not in ctest.

    bench/terminal/measure_terminal_host.py BUILD/host/velquorinth [--seconds S] [--runs N]
        [--modes truecolor,256] [--detached]
"""
import argparse, fcntl, os, pty, select, shutil, signal, statistics, struct, subprocess, sys, tempfile
import termios, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from proc_stats import context_switches, peak_rss_kib, thread_cpu_seconds  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("binary")
parser.add_argument("--seconds", type=float, default=10.0)
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("--modes", default="truecolor,256")
parser.add_argument("--detached", action="store_true", help="no tmux client: the server parses only")
args = parser.parse_args()
binary = os.path.abspath(args.binary)


def drain(fd, duration):
    end = time.monotonic() + duration
    while (left := end - time.monotonic()) > 0:
        if select.select([fd], [], [], left)[0]:
            try:
                os.read(fd, 65536)
            except OSError:
                return


class Tmux:
    def __init__(self, mode):
        self.socket = f"velq-bench-{os.getpid()}"
        self.dir = tempfile.mkdtemp(prefix="velq-bench-")
        conf = os.path.join(self.dir, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g status off\nset -g default-size 80x25\n")
        colour = "COLORTERM=truecolor" if mode == "truecolor" else "COLORTERM="
        # The pane is 80x25 before the command starts; exec, so the pane's process is velquorinth.
        command = f"exec env VELQUORINTH_HOST=terminal {colour} {binary} > /dev/null 2>&1"
        self.tmux("-f", conf, "new-session", "-d", "-s", "bench", "-x", "80", "-y", "25", command)
        self.host = int(self.tmux("display", "-p", "-t", "bench", "#{pane_pid}"))
        self.server = int(self.tmux("display", "-p", "#{pid}"))
        self.client, self.client_fd = None, None
        if not args.detached:
            self.client, self.client_fd = pty.fork()
            if self.client == 0:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                os.environ["TERM"] = "xterm-256color"
                os.execvp("tmux", ["tmux", "-L", self.socket, "attach", "-t", "bench"])

    def tmux(self, *a):
        return subprocess.run(["tmux", "-L", self.socket, *a], check=True, capture_output=True,
                              text=True).stdout.strip()

    def wait(self, duration):
        if self.client_fd is not None:
            drain(self.client_fd, duration)
        else:
            time.sleep(duration)

    def measure(self, duration):
        procs = [self.host, self.server] + ([self.client] if self.client else [])
        c0, w0, t0 = [thread_cpu_seconds(p) for p in procs], context_switches(self.host), time.monotonic()
        self.wait(duration)
        c1, w1, t1 = [thread_cpu_seconds(p) for p in procs], context_switches(self.host), time.monotonic()
        d = t1 - t0
        per = [(b - a) / d for a, b in zip(c0, c1)]
        return {"host": per[0], "tmux": sum(per[1:]), "wakeups": (w1 - w0) / d}

    def bytes_per_second(self, duration):
        out = os.path.join(self.dir, "pane-output")
        self.tmux("pipe-pane", "-O", "-t", "bench", f"cat > {out}")
        self.wait(duration)
        self.tmux("pipe-pane", "-t", "bench")
        self.wait(0.2)
        return os.path.getsize(out) / duration

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        if self.client:
            try:
                os.waitpid(self.client, 0)
            except ChildProcessError:
                pass
        shutil.rmtree(self.dir, ignore_errors=True)


def tmux_run(mode):
    t = Tmux(mode)
    try:
        t.wait(2.0)  # the query times out, the menu is up
        menu = t.measure(args.seconds)
        menu["bytes"] = t.bytes_per_second(min(args.seconds, 5.0))
        t.tmux("send-keys", "-t", "bench", "End")
        t.wait(0.5)
        t.tmux("send-keys", "-t", "bench", "Enter")  # the last entry: a still picture
        t.wait(2.0)
        still = t.measure(args.seconds)
        still["bytes"] = t.bytes_per_second(min(args.seconds, 5.0))
        t.tmux("send-keys", "-t", "bench", "Escape")  # back on the menu
        t.wait(0.5)
        t.tmux("send-keys", "-t", "bench", "Home")
        t.wait(0.5)
        t.tmux("send-keys", "-t", "bench", "Enter")  # the first entry: the Editorial
        t.wait(2.0)
        tall = t.measure(args.seconds)
        tall["bytes"] = t.bytes_per_second(min(args.seconds, 5.0))
        return menu, still, tall
    finally:
        t.close()


FIRST_FRAME_WAIT = 10  # seconds a start may take to draw its first frame


def startup_run():
    """Start-up to the first drawn frame (None when none was drawn in FIRST_FRAME_WAIT) and peak
    RSS, on a bare pseudo-terminal."""
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.environ["VELQUORINTH_HOST"] = "terminal"
        null = os.open("/dev/null", os.O_WRONLY)
        os.dup2(null, 1)
        os.execv(binary, [binary])
    got, first = b"", None
    while first is None and time.monotonic() - start < FIRST_FRAME_WAIT:
        if select.select([fd], [], [], 1)[0]:
            got += os.read(fd, 65536)
            if b"\x1b[?2026l" in got:
                first = time.monotonic() - start
    os.write(fd, b"\x1b[?62;22c")
    drain(fd, 1.0)
    rss = peak_rss_kib(pid)
    os.kill(pid, signal.SIGTERM)
    end = time.monotonic() + 10
    while time.monotonic() < end:
        drain(fd, 0.1)
        if os.waitpid(pid, os.WNOHANG)[0] == pid:
            break
    os.close(fd)
    return first, rss


def median(values):
    return statistics.median(values)


print(f"{binary}: {args.runs} runs of {args.seconds:g} s, tmux {'detached' if args.detached else 'with a client'}")
for mode in args.modes.split(","):
    runs = [tmux_run(mode) for _ in range(args.runs)]
    for phase, index in (("menu", 0), ("still picture", 1), ("Editorial", 2)):
        r = [run[index] for run in runs]
        host = median([x["host"] for x in r])
        tm = median([x["tmux"] for x in r])
        total = median([x["host"] + x["tmux"] for x in r])
        wake = median([x["wakeups"] for x in r])
        rate = median([x["bytes"] for x in r])
        print(f"{mode:9} {phase:13}: host {host:.5f} + tmux {tm:.5f} = {total:.5f} core, "
              f"{wake:.2f} wake-ups/s, {rate:.0f} bytes/s"
              f"  (totals {', '.join('%.5f' % (x['host'] + x['tmux']) for x in r)})")
starts = [startup_run() for _ in range(max(args.runs, 5))]
drawn = [first for first, _ in starts if first is not None]
rss = f"peak RSS {median([s[1] for s in starts]) / 1024:.2f} MB"
if drawn:
    print(f"start-up to the first drawn frame: median {median(drawn) * 1000:.1f} ms, "
          f"max {max(drawn) * 1000:.1f} ms over {len(drawn)} of {len(starts)} runs; {rss}")
else:
    print(f"start-up to the first drawn frame: none in {len(starts)} runs; {rss}")
if len(drawn) < len(starts):
    sys.exit(f"{len(starts) - len(drawn)} of {len(starts)} starts drew no frame within {FIRST_FRAME_WAIT} s")
