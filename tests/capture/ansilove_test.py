#!/usr/bin/env python3
"""velquorinth --export's .ans files as the art scene's converter renders them: `ansilove -S
FILE.ans` alone (the SAUCE record says the rest) gives 720 pixels across and 16 a row, and every
cell shows our colours: its font is its own, so each 9x16 cell is compared by colour, not by
pixel: only the cell's foreground and background appear in it, only the background where the
glyph is blank, and the foreground wherever the glyph has ink. The cells come from the .bin the
same export wrote, which is text memory as the viewer shows it.

Usage: ansilove_test.py VELQUORINTH
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import apng_reader  # noqa: E402

# The VGA's 16 colours after a mode-3 set, written down here on their own.
VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
       (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
       (255, 85, 255), (255, 255, 85), (255, 255, 255)]
BLANK = {0x00, 0x20, 0xFF}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def main():
    if shutil.which("ansilove") is None:
        print("FAIL: ansilove is missing (tools/debian-packages-test.txt has it)")
        return 1
    work = tempfile.mkdtemp(prefix="velq-ans-")
    try:
        out = os.path.join(work, "pack")  # made by the export: its parent exists
        subprocess.run([sys.argv[1], "--export", out], check=True, capture_output=True)
        labels = sorted(f[:-4] for f in os.listdir(out) if f.endswith(".ans") and not f.endswith(".utf8.ans"))
        check(len(labels) == 13, f"{len(labels)} .ans files")
        for label in labels:
            compare(out, label, work)
    finally:
        shutil.rmtree(work)
    for f in failures[:20]:
        print("FAIL:", f)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print("ok")
    return 0


def compare(out, label, work):
    ans = os.path.join(out, label + ".ans")
    data = open(ans, "rb").read()
    sauce = data[-128:]
    check(sauce[:7] == b"SAUCE00", f"{label}: SAUCE record")
    check(sauce[94] == 1 and sauce[95] == 1, f"{label}: Character/ANSi")
    check(sauce[105] == 0x04, f"{label}: flags {sauce[105]:#x}: non-iCE, 9-pixel letters, no legacy aspect")
    binary = open(os.path.join(out, label + ".bin"), "rb").read()[:-129]
    rows = len(binary) // 160
    check(int.from_bytes(sauce[96:98], "little") == 80 and int.from_bytes(sauce[98:100], "little") == rows,
          f"{label}: TInfo1/TInfo2 80x{rows}")
    png = os.path.join(work, label + ".png")
    result = subprocess.run(["ansilove", "-S", "-o", png, ans], capture_output=True, text=True)
    if not check(result.returncode == 0, f"{label}: ansilove failed: {result.stdout}{result.stderr}"):
        return
    width, height, rgb, _ = apng_reader.read_png(open(png, "rb").read())
    if not check((width, height) == (720, rows * 16), f"{label}: {width}x{height}, not 720x{rows * 16}"):
        return
    wrong = 0
    for row in range(rows):
        for column in range(80):
            code, attr = binary[(row * 80 + column) * 2], binary[(row * 80 + column) * 2 + 1]
            fg, bg = VGA[attr & 0x0F], VGA[attr >> 4 & 0x07]
            seen = set()
            for y in range(row * 16, row * 16 + 16):
                start = (y * 720 + column * 9) * 3
                line = rgb[start:start + 27]
                seen.update(tuple(line[i:i + 3]) for i in range(0, 27, 3))
            ok = seen <= {fg, bg}
            if code in BLANK:
                ok = ok and seen <= {bg}
            elif fg != bg:
                ok = ok and fg in seen
            if not ok:
                wrong += 1
                if wrong <= 3:
                    check(False, f"{label}: cell ({row}, {column}) code {code:#04x} attribute {attr:#04x} "
                                 f"shows {sorted(seen)}")
    check(wrong == 0, f"{label}: {wrong} cells not in our colours")


if __name__ == "__main__":
    sys.exit(main())
