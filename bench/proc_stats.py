"""What the measuring scripts read of a running process in /proc: the CPU time and the context
switches of its threads, and its peak resident set. A thread that ends while it is read is left
out, not an error."""
import os


def _thread_files(pid, name):
    """The text of /proc/PID/task/TID/NAME for each thread still there when it is opened."""
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/{name}") as f:
                yield f.read()
        except FileNotFoundError:
            pass  # the thread ended meanwhile


def thread_cpu_seconds(pid):
    """CPU seconds of a process's threads, to the nanosecond (schedstat; the tick counts of
    /proc/PID/stat are too coarse for a few milliseconds a second)."""
    return sum(int(text.split()[0]) for text in _thread_files(pid, "schedstat")) / 1e9


def context_switches(pid):
    """Context switches of every thread of a process, voluntary and involuntary: each is one
    wake-up from a sleep or a preemption."""
    total = 0
    for text in _thread_files(pid, "status"):
        for line in text.splitlines():
            if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                total += int(line.split()[1])
    return total


def peak_rss_kib(pid):
    """The process's peak resident set (VmHWM), in KiB; 0 when it is not given."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0
