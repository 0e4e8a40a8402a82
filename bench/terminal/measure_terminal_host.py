#!/usr/bin/env python3
"""Measures the terminal host on a pseudo-terminal (run by hand, not in ctest):
CPU seconds per wall second on the menu and in a still picture, bytes written to the terminal per
second on the menu, start-up to the first drawn frame, peak RSS.

    bench/terminal/measure_terminal_host.py BUILD/host/velquorinth [seconds]
"""
import os, pty, select, signal, sys, time

binary = sys.argv[1]
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0


def cpu(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_kb(pid):
    # The process's own high-water mark; ru_maxrss of wait4 would also count the forked
    # interpreter's pages from before the exec.
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def read_for(fd, duration, sink):
    end = time.monotonic() + duration
    while (left := end - time.monotonic()) > 0:
        if select.select([fd], [], [], left)[0]:
            try:
                sink.append(os.read(fd, 65536))
            except OSError:
                return


start = time.monotonic()
pid, fd = pty.fork()
if pid == 0:
    os.environ["VELQUORINTH_HOST"] = "terminal"
    os.environ["COLORTERM"] = "truecolor"
    null = os.open("/dev/null", os.O_WRONLY)
    os.dup2(null, 1)
    os.execv(binary, [binary])

import fcntl, struct, termios
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
got = b""
first_frame = None
while first_frame is None:
    select.select([fd], [], [], 5)
    got += os.read(fd, 65536)
    if b"\x1b[?2026l" in got:
        first_frame = time.monotonic() - start
os.write(fd, b"\x1b[?62;22c")  # no keyboard protocol: the fallback path
read_for(fd, 1.0, [])

chunks = []
c0, t0 = cpu(pid), time.monotonic()
read_for(fd, seconds, chunks)
c1, t1 = cpu(pid), time.monotonic()
menu_cpu = (c1 - c0) / (t1 - t0)
menu_bytes = sum(map(len, chunks)) / (t1 - t0)

os.write(fd, b"\x1b[6~")  # End: the last entry, a still picture
read_for(fd, 0.5, [])
os.write(fd, b"\r")
read_for(fd, 2.0, [])
c0, t0 = cpu(pid), time.monotonic()
chunks = []
read_for(fd, seconds, chunks)
c1, t1 = cpu(pid), time.monotonic()
picture_cpu = (c1 - c0) / (t1 - t0)
picture_bytes = sum(map(len, chunks)) / (t1 - t0)

peak_kb = peak_rss_kb(pid)
os.kill(pid, signal.SIGTERM)
while True:
    try:
        read_for(fd, 0.2, [])
        _, status, usage = os.wait4(pid, os.WNOHANG)
        if _ == pid:
            break
    except ChildProcessError:
        break
print(f"start-up to first drawn frame: {first_frame * 1000:.1f} ms")
print(f"menu:    {menu_cpu:.4f} CPU s per wall s, {menu_bytes:.0f} bytes/s to the terminal")
print(f"picture: {picture_cpu:.4f} CPU s per wall s, {picture_bytes:.0f} bytes/s to the terminal")
print(f"peak RSS: {peak_kb / 1024:.2f} MB, exit status {os.waitstatus_to_exitcode(status)}")
