#!/usr/bin/env python3
"""Measures how soon a key's effect reaches the terminal: velquorinth on a bare pseudo-terminal
(this script is the terminal), Down and Up in turn on the menu, each timed from the moment its
bytes are written to the pty until the terminal has read back the screen with the highlight
moved (the newly selected label written). In the kitty keyboard protocol (press and release
reported) and in the fallback (the usual sequences, releases made by the host). Medians and
largest over the keys. Run by hand, not in ctest.

    bench/terminal/measure_terminal_keys.py BUILD/host/velquorinth [--keys 20] [--modes kitty,fallback]
        [--runs 1]
"""
import argparse, fcntl, os, pty, select, signal, statistics, struct, sys, termios, time

parser = argparse.ArgumentParser()
parser.add_argument("binary")
parser.add_argument("--keys", type=int, default=20)
parser.add_argument("--modes", default="kitty,fallback")
parser.add_argument("--runs", type=int, default=1)
args = parser.parse_args()
binary = os.path.abspath(args.binary)

# Down from the first entry selects the second; Up brings the first back.
FIRST, SECOND = b"Editorial", b"Results"
KEYS = {
    "kitty": {"down": (b"\x1b[B", b"\x1b[1;1:3B"), "up": (b"\x1b[A", b"\x1b[1;1:3A")},
    "fallback": {"down": (b"\x1bOB", None), "up": (b"\x1bOA", None)},
}
REPLY = {"kitty": b"\x1b[?0u\x1b[?62;22c", "fallback": b"\x1b[?62;22c"}


def read_some(fd, timeout):
    if select.select([fd], [], [], timeout)[0]:
        try:
            return os.read(fd, 65536)
        except OSError:
            return b""
    return b""


def drain(fd, duration):
    end = time.monotonic() + duration
    while (left := end - time.monotonic()) > 0:
        read_some(fd, left)


def read_until(fd, needle, timeout):
    """The moment `needle` has been read (None after `timeout` seconds)."""
    got, end = b"", time.monotonic() + timeout
    while (left := end - time.monotonic()) > 0:
        got += read_some(fd, left)
        if needle in got:
            return time.monotonic()
    return None


def run(mode):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.environ.update(VELQUORINTH_HOST="terminal", COLORTERM="truecolor")
        null = os.open("/dev/null", os.O_WRONLY)
        os.dup2(null, 1)
        os.execv(binary, [binary])
    try:
        if read_until(fd, b"\x1b[c", 10) is None:
            sys.exit("no keyboard protocol query")
        os.write(fd, REPLY[mode])
        if read_until(fd, b"\x1b[?2026l", 10) is None:
            sys.exit("no frame drawn")
        drain(fd, 1.0)
        times = []
        for i in range(args.keys):
            name, target = ("down", SECOND) if i % 2 == 0 else ("up", FIRST)
            press, release = KEYS[mode][name]
            sent = time.monotonic()
            os.write(fd, press)
            shown = read_until(fd, target, 2.0)
            if shown is None:
                sys.exit(f"key {i} ({name}) was never drawn")
            times.append((shown - sent) * 1000)
            drain(fd, 0.06)
            if release:
                os.write(fd, release)
            drain(fd, 0.3)  # a key every few hundred ms, well past the menu's repeat delay
        return times
    finally:
        os.kill(pid, signal.SIGTERM)
        end = time.monotonic() + 10
        while time.monotonic() < end:
            drain(fd, 0.1)
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                break
        os.close(fd)


print(f"{binary}: {args.keys} keys a run, {args.runs} run(s), bare pseudo-terminal, 80x25, truecolor")
for mode in args.modes.split(","):
    medians, largest = [], []
    for _ in range(args.runs):
        t = run(mode)
        medians.append(statistics.median(t))
        largest.append(max(t))
    print(f"{mode:8}: key to screen median {statistics.median(medians):.1f} ms, largest {max(largest):.1f} ms"
          f"  (run medians {', '.join('%.1f' % m for m in medians)})")
