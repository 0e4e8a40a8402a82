#!/usr/bin/env python3
"""velquorinth-sim --record FROM-TO:FILE.gif read back by ffmpeg's GIF decoder. Every GIF frame
starts at a display frame's true time rounded to the hundredth (no drift, however long the
recording); at the time every display frame starts, the GIF shows that frame, or the one after
it where two fell within 20 ms (decoders show a delay under 2 hundredths as 10); the colours
are the simulator's --png of that frame, through every step of the pulse, in both forms
(720x400 and --aspect 4:3); two runs give the same bytes.

Usage: gif_readback_test.py SIM
"""
import os
import shutil
import subprocess
import sys
import tempfile
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import apng_reader  # noqa: E402

FRAME = Fraction(404100, 28322000)  # seconds

# The menu's pulse, three moves down to the tutorial, open it, a page down, then held Down.
KEYS = """\
60 press down
61 release down
90 press down
91 release down
120 press down
121 release down
150 press enter
151 release enter
220 press pgdn
221 release pgdn
300 press down
360 release down
"""

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def cs(frames):
    """Hundredths of a second from the recording's start to frame `frames` of it, rounded."""
    t = frames * FRAME * 100
    return int(t + Fraction(1, 2))


def main():
    sim = sys.argv[1]
    if shutil.which("ffmpeg") is None or shutil.which("ffprobe") is None:
        print("FAIL: ffmpeg is missing (tools/debian-packages-test.txt has it)")
        return 1
    work = tempfile.mkdtemp(prefix="velq-gif-")
    try:
        keys = os.path.join(work, "keys")
        with open(keys, "w") as f:
            f.write(KEYS)
        record_and_compare(sim, work, keys, 20, 420, [])
        record_and_compare(sim, work, keys, 30, 100, ["--aspect", "4:3"])
        no_drift(sim, work)
    finally:
        shutil.rmtree(work)
    for f in failures[:20]:
        print("FAIL:", f)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print("ok")
    return 0


def probe(path):
    """(width, height, [(pts, duration)] in hundredths) as ffprobe sees the GIF."""
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                          "stream=width,height,time_base:frame=pts,pkt_duration", "-of", "csv=p=0", path],
                         capture_output=True, text=True, check=True).stdout.split()
    frames = [tuple(int(v) for v in line.split(",")) for line in out[:-1]]
    width, height, time_base = out[-1].split(",")
    check(Fraction(time_base) == Fraction(1, 100), f"time base {time_base}")
    return int(width), int(height), frames


def record_and_compare(sim, work, keys, first, last, extra):
    what = " ".join(extra) or "raw"
    record = os.path.join(work, "rec.gif")
    args = [sim, "--keys", keys, "--frames", str(last + 10), "--record", f"{first}-{last}:{record}"] + extra
    for frame in range(first, last + 1):
        args += ["--png", f"{frame}:{os.path.join(work, f'{frame}.png')}"]
    result = subprocess.run(args, capture_output=True, text=True)
    check(result.returncode == 124, f"{what}: status {result.returncode}: {result.stderr}")
    data = open(record, "rb").read()
    check(data[:6] == b"GIF89a", f"{what}: a GIF89a")
    check(b"NETSCAPE2.0" in data, f"{what}: loops")

    width, height, frames = probe(record)
    w, h = (1440, 1080) if extra else (720, 400)
    check((width, height) == (w, h), f"{what}: {width}x{height}")
    size = w * h * 3
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", record, "-fps_mode", "passthrough",
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    check(len(raw) == size * len(frames), f"{what}: ffmpeg decodes {len(raw) / size} frames, ffprobe sees {len(frames)}")
    starts = {cs(f - first): f for f in range(first, last + 2)}
    for k, (pts, duration) in enumerate(frames):
        check(pts in starts, f"{what}: GIF frame {k} starts at {pts} hundredths, no frame's rounded start")
        check(duration >= 2, f"{what}: GIF frame {k} lasts {duration} hundredths")
    total = frames[-1][0] + frames[-1][1]
    check(abs(total - cs(last + 1 - first)) <= 1,
          f"{what}: the GIF lasts {total} hundredths, {last + 1 - first} frames are {cs(last + 1 - first)}")

    # At each display frame's start the GIF shows that frame or, folded into it, the next.
    pngs = {}

    def png(f):
        if f not in pngs:
            pw, ph, rgb, phys = apng_reader.read_png(open(os.path.join(work, f"{f}.png"), "rb").read())
            check((pw, ph) == (w, h), f"{what}: --png {f} is {pw}x{ph}")
            pngs[f] = rgb
        return pngs[f]

    k = 0
    pulse_steps = set()
    for f in range(first, last + 1):
        t = cs(f - first)
        while k + 1 < len(frames) and frames[k + 1][0] <= t:
            k += 1
        shown = raw[k * size:(k + 1) * size]
        candidates = [g for g in (f, f + 1) if g <= last and cs(g - first) - t < 2]
        if not check(any(shown == png(g) for g in candidates),
                     f"{what}: at frame {f} ({t} hundredths) GIF frame {k} is none of --png {candidates}"):
            break
        pulse_steps.add(shown)
    check(len(pulse_steps) > 20, f"{what}: only {len(pulse_steps)} different pictures")

    again = os.path.join(work, "again.gif")
    subprocess.run([sim, "--keys", keys, "--frames", str(last + 10), "--record", f"{first}-{last}:{again}"] + extra,
                   capture_output=True)
    check(open(again, "rb").read() == data, f"{what}: a second run gives other bytes")


def no_drift(sim, work):
    """Five minutes of the menu's pulse: every frame starts on the true time, rounded."""
    last = 21000
    record = os.path.join(work, "long.gif")
    subprocess.run([sim, "--frames", str(last + 1), "--record", f"0-{last}:{record}"], capture_output=True)
    _, _, frames = probe(record)
    check(len(frames) > 10000, f"{len(frames)} frames in five minutes of the pulse")
    starts = {cs(f) for f in range(last + 2)}
    late = [pts for pts, _ in frames if pts not in starts]
    check(not late, f"{len(late)} GIF frames start off the frame clock, the first at {late[:1]} hundredths")
    total = frames[-1][0] + frames[-1][1]
    check(abs(total - cs(last + 1)) <= 1, f"five minutes last {total} hundredths, not {cs(last + 1)}")


if __name__ == "__main__":
    sys.exit(main())
