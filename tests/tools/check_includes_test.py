#!/usr/bin/env python3
"""tools/check_includes.py passes on the tree and fails, naming file and line, on an include
that breaks an arrow: planted in a copy of the tree, and in small trees of one file each."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

root = pathlib.Path(sys.argv[1])
script = root / "tools" / "check_includes.py"


def run(tree):
    r = subprocess.run([sys.executable, str(script), str(tree)], capture_output=True, text=True)
    return r.returncode, r.stdout.splitlines()


failures = []


def expect(what, cond):
    if not cond:
        failures.append(what)


code, lines = run(root)
expect(f"the tree itself keeps the rules: {lines}", code == 0 and lines == [])

with tempfile.TemporaryDirectory() as tmp:
    copy = pathlib.Path(tmp) / "tree"
    shutil.copytree(root, copy, ignore=shutil.ignore_patterns("build*", ".git", "node_modules"))
    menu = copy / "app" / "menu.cpp"
    text = menu.read_text().splitlines()
    text.insert(3, '#include "host/window/presenter.h"')
    menu.write_text("\n".join(text) + "\n")
    code, lines = run(copy)
    expect(f"a planted include in app/menu.cpp fails at line 4: {lines}",
           code == 1 and lines == ['app/menu.cpp:4: app/ may not include "host/window/presenter.h"'])

# One file a tree: (path, include, the line the check must print, or None when allowed).
cases = [
    ("app/menu.cpp", "viewer/viewer.h", None),
    ("app/menu.cpp", "pc/emulated_pc.h", 'app/menu.cpp:1: app/ may not include "pc/emulated_pc.h"'),
    ("viewer/viewer.cpp", "app/menu.h", 'viewer/viewer.cpp:1: viewer/ may not include "app/menu.h"'),
    ("machine/display.cpp", "pc/io.h", None),
    ("machine/display.cpp", "pc/emulated_pc.h", 'machine/display.cpp:1: machine/ may not include "pc/emulated_pc.h"'),
    ("content/pictures.h", "app/menu_entries.h", 'content/pictures.h:1: content/ may not include "app/menu_entries.h"'),
    ("render/renderer.cpp", "pc/vga_state.h", None),
    ("render/renderer.cpp", "pc/emulated_pc.h", 'render/renderer.cpp:1: render/ may not include "pc/emulated_pc.h"'),
    ("pc/ports.cpp", "render/render.h", 'pc/ports.cpp:1: pc/ may not include "render/render.h"'),
    ("host/window/host_loop.cpp", "pc/emulated_pc.h",
     'host/window/host_loop.cpp:1: host/window/ may not include "pc/emulated_pc.h"'),
    ("host/terminal/tty.cpp", "app/menu.h", 'host/terminal/tty.cpp:1: host/terminal/ may not include "app/menu.h"'),
    ("host/common/run_program.cpp", "app/main.h", None),
    ("tests/anything/x_test.cpp", "pc/emulated_pc.h", None),
    ("newfolder/thing.cpp", "pc/io.h", "newfolder/thing.cpp:1: no include rules for its folder in tools/check_includes.py"),
]
for path, header, want in cases:
    with tempfile.TemporaryDirectory() as tmp:
        tree = pathlib.Path(tmp)
        (tree / "tools").mkdir()
        shutil.copy(script, tree / "tools")
        f = tree / path
        f.parent.mkdir(parents=True, exist_ok=True)
        f.write_text(f'#include "{header}"\n')
        code, lines = run(tree)
        if want is None:
            expect(f"{path} may include {header}: {lines}", code == 0 and lines == [])
        else:
            expect(f"{path} including {header} fails: {lines}", code == 1 and lines == [want])

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
