#!/usr/bin/env python3
"""velquorinth-sim --record read back by independent decoders: a reader on Python's standard
library and ffmpeg's apng demuxer. Frame by frame, the composed image must equal the
simulator's --png of every frame it stands for, the delays must add up to the frame clock
within 1 ms at every frame, and two runs must give the same bytes.

Usage: apng_readback_test.py SIM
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
FIRST, LAST = 20, 420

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


def main():
    sim = sys.argv[1]
    work = tempfile.mkdtemp(prefix="velq-apng-")
    try:
        run(sim, work)
    finally:
        shutil.rmtree(work)
    for f in failures[:20]:
        print("FAIL:", f)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print("ok")
    return 0


def run(sim, work):
    keys = os.path.join(work, "keys")
    with open(keys, "w") as f:
        f.write(KEYS)
    record = os.path.join(work, "rec.apng")
    args = [sim, "--keys", keys, "--frames", str(LAST + 10), "--record", f"{FIRST}-{LAST}:{record}"]
    for frame in range(FIRST, LAST + 1):
        args += ["--png", f"{frame}:{os.path.join(work, f'{frame}.png')}"]
    result = subprocess.run(args, capture_output=True, text=True)
    check(result.returncode == 124, f"status {result.returncode}: {result.stderr}")
    check(sorted(n for n in os.listdir(work) if n.startswith(".")) == [], "a temporary file was left")

    data = open(record, "rb").read()
    animation = apng_reader.Animation(data)
    check(animation.header.colour_type == 3, "palette-coded")
    check(animation.phys == (27, 20, 0), f"pHYs {animation.phys}")
    check(animation.plays == 0, "loops")

    # Each frame's image stands for every frame from its start until the next one's.
    elapsed = Fraction(0)
    starts = []
    composed = []
    areas = 0
    for k, (frame, rgb) in enumerate(animation.composed()):
        start = FIRST + round(elapsed / FRAME)
        check(abs(elapsed - (start - FIRST) * FRAME) <= Fraction(1, 1000),
              f"frame {k} starts {float(elapsed):.4f} s, {start - FIRST} frames are "
              f"{float((start - FIRST) * FRAME):.4f} s")
        num, den = frame.delay()
        elapsed += Fraction(num, den)
        end = FIRST + round(elapsed / FRAME)
        check(end > start, f"frame {k} lasts no frame")
        starts.append(start)
        composed.append(rgb)
        areas += frame.width * frame.height
        for shown in range(start, end):
            w, h, expected, phys = apng_reader.read_png(open(os.path.join(work, f"{shown}.png"), "rb").read())
            check(phys == (27, 20, 0), f"--png {shown} pHYs {phys}")
            if not check(rgb == expected, f"frame {k} (from {start}) differs from --png {shown}"):
                break
    total = LAST + 1 - FIRST
    check(abs(elapsed - total * FRAME) <= Fraction(1, 1000),
          f"the delays add up to {float(elapsed):.4f} s, {total} frames are {float(total * FRAME):.4f} s")
    # Unchanged frames are not repeated, changed ones store their area only.
    check(len(animation.frames) < total, f"{len(animation.frames)} frames for {total}")
    check(areas < 0.5 * len(animation.frames) * 720 * 400, "frames hold the changed area")

    # The same run gives the same bytes.
    again = os.path.join(work, "again.apng")
    subprocess.run([sim, "--keys", keys, "--frames", str(LAST + 10), "--record", f"{FIRST}-{LAST}:{again}"],
                   capture_output=True)
    check(open(again, "rb").read() == data, "a second run gives other bytes")

    read_with_ffmpeg(record, animation, composed)


def read_with_ffmpeg(record, animation, composed):
    if shutil.which("ffmpeg") is None or shutil.which("ffprobe") is None:
        check(os.environ.get("CI") != "true", "ffmpeg is missing (tools/debian-packages.txt has it)")
        print("ffmpeg not installed: its half of the test is skipped")
        return
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", record, "-fps_mode", "passthrough",
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    size = 720 * 400 * 3
    check(len(raw) == size * len(composed), f"ffmpeg decodes {len(raw) / size} frames, not {len(composed)}")
    for k in range(min(len(raw) // size, len(composed))):
        if not check(raw[k * size:(k + 1) * size] == composed[k], f"ffmpeg's frame {k} differs"):
            break
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                            "stream=time_base:frame=pts,pkt_duration", "-of", "csv=p=0", record],
                           capture_output=True, text=True, check=True).stdout.split()
    time_base = Fraction(probe[-1])
    frames = [line.split(",") for line in probe[:-1]]
    check(len(frames) == len(animation.frames), f"ffprobe sees {len(frames)} frames")
    total = sum(int(f[-1]) for f in frames) * time_base
    expected = (LAST + 1 - FIRST) * FRAME
    check(abs(total - expected) <= Fraction(1, 1000),
          f"ffprobe's durations add up to {float(total):.4f} s, not {float(expected):.4f} s")


if __name__ == "__main__":
    sys.exit(main())
