#!/usr/bin/env python3
"""Holds the arrows between the folders: every #include "..." in the sources must name a header
its folder may use. Prints FILE:LINE: what is wrong, for each include that breaks a rule, and
exits 1; exits 0 when every include keeps to the rules.

    tools/check_includes.py [SOURCE_ROOT]
"""
import pathlib
import re
import sys

# Folder (the longest that matches a file's path wins) -> headers it may include: a prefix
# ending in "/" allows a folder, anything else one header. A folder always may include its own
# headers.
RULES = {
    # The program: the menu, the viewer and its hardware layer, reaching the PC only through
    # what a DOS program has (IN/OUT/INT/HLT and far pointers, and its console runtime).
    "app/": ["viewer/", "machine/", "content/pictures.h"],
    "viewer/": ["machine/"],
    "machine/": ["pc/io.h", "pc/cpu.h", "pc/console_runtime.h"],
    # The pictures use the program's types; their compiler is a host tool of its own.
    "content/": ["machine/types.h"],
    "content/compiler/": ["content/", "machine/types.h", "text/", "files/"],
    "content/generators/": ["text/"],
    # The emulated PC, the rasteriser (which reads the VGA's state only), the text library and
    # the files library on the ground floor; images above files and the rasteriser's pixels.
    "pc/": [],
    "render/": ["pc/vga_state.h"],
    "text/": [],
    "files/": ["text/quote.h"],
    "image/": ["files/", "render/render.h"],
    # Screenshots, recordings and exports: the rasteriser, images, files, the frame clock, and
    # the pictures.
    "capture/": ["pc/vga_state.h", "pc/time.h", "render/", "image/", "files/", "content/", "text/"],
    # Build-time tools that show the pictures (velquorinth-look, velq-icon): hosts of their own
    # for the pictures, the rasteriser and images; nothing of the hosts or the captures.
    "tools/look/": ["content/", "machine/types.h", "pc/vga_state.h", "render/", "image/", "files/"],
    # The hosts: the PC, the rasteriser, what hosts share, and the program only through its
    # entry point, which host/common runs.
    "host/common/": ["pc/", "app/main.h", "text/quote.h", "files/read_file.h"],
    "host/sim/": ["host/common/", "pc/", "render/", "image/", "files/"],
    "host/terminal/": ["host/common/", "host/screen/shown_picture.h", "pc/", "render/vga_colours.h", "render/render.h", "render/scaler.h", "text/",
                       "capture/screenshot.h", "capture/pictures_folder.h"],
    # The window module holds the window host alone: no emulated PC, no program.
    "host/window/": ["host/common/", "pc/host.h", "pc/vga_state.h", "render/", "capture/screenshot.h",
                     "capture/live_recorder.h", "capture/pictures_folder.h"],
    # The web page's host runs the PC itself, to show the screen the program leaves at its end;
    # it tells a screen reader what the screen shows.
    "host/web/": ["host/common/", "host/screen/", "pc/", "render/", "capture/pack_files.h"],
    # The screen read as text: text memory, code page 437, and the pack's pictures (read-only)
    # to tell which one is shown.
    "host/screen/": ["pc/vga_state.h", "text/", "content/pictures.h", "content/picture_table.h",
                     "content/picture_list.h"],
    "host/": ["host/common/", "host/terminal/terminal_host.h", "host/screen/click_target.h",
              "host/screen/shown_picture.h", "pc/host.h", "capture/export.h"],
    # Tests, benchmarks and fuzzers may reach anything.
    "tests/": None,
    "bench/": None,
    "fuzz/": None,
}

SOURCE_SUFFIXES = {".cpp", ".h", ".cc", ".hpp", ".c"}
SKIP_TOP = {"build", ".git", "node_modules"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_rule(path):
    best = None
    for folder in RULES:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def allowed(header, folder, rule):
    if header.startswith(folder):
        return True
    return any(header == r or (r.endswith("/") and header.startswith(r)) for r in rule)


def check(root):
    problems = []
    for file in sorted(root.rglob("*")):
        rel = file.relative_to(root)
        if rel.parts[0] in SKIP_TOP or rel.parts[0].startswith("build") or file.suffix not in SOURCE_SUFFIXES:
            continue
        if not file.is_file():
            continue
        path = rel.as_posix()
        folder = folder_rule(path)
        if folder is None:
            if "/" in path:  # files at the top need no rules; folders do
                problems.append(f"{path}:1: no include rules for its folder in tools/check_includes.py")
            continue
        rule = RULES[folder]
        if rule is None:
            continue
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if m and not allowed(m.group(1), folder, rule):
                problems.append(f"{path}:{number}: {folder} may not include \"{m.group(1)}\"")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
