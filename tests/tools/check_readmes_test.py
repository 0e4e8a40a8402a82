#!/usr/bin/env python3
"""tools/check_readmes.py passes on the tree and fails, naming the file and the README, on a
source file no README names: planted omissions in a copy of the tree, and small trees that hold
the ways a README names a file."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

root = pathlib.Path(sys.argv[1])
script = root / "tools" / "check_readmes.py"


def run(tree):
    r = subprocess.run([sys.executable, str(script), str(tree)], capture_output=True, text=True)
    return r.returncode, r.stdout.splitlines()


failures = []


def expect(what, cond):
    if not cond:
        failures.append(what)


code, lines = run(root)
expect(f"every source file of the tree is named in its README: {lines}", code == 0 and lines == [])

with tempfile.TemporaryDirectory() as tmp:
    copy = pathlib.Path(tmp) / "tree"
    shutil.copytree(root, copy, ignore=shutil.ignore_patterns("build*", ".git", "node_modules"))
    code, lines = run(copy)
    expect(f"the copy (no git: every file on disk) passes: {lines}", code == 0 and lines == [])
    # A row taken out, a new file without a row, a new folder of tests without one.
    readme = copy / "host" / "README.md"
    rows = readme.read_text().splitlines()
    readme.write_text("\n".join(r for r in rows if "`common/quote.h`" not in r) + "\n")
    (copy / "host" / "window" / "new_part.cpp").write_text("// planted\n")
    (copy / "tests" / "new_folder").mkdir()
    (copy / "tests" / "new_folder" / "thing_test.cpp").write_text("// planted\n")
    code, lines = run(copy)
    expect(f"the planted omissions are each said once, and nothing else: {lines}",
           code == 1 and lines == [
               "host/common/quote.h: not named in host/README.md (add a row for common/quote.h)",
               "host/window/new_part.cpp: not named in host/README.md (add a row for window/new_part.cpp)",
               "tests/new_folder/: not named in tests/README.md (add a row for new_folder/)",
           ])

# Small trees: ({path: text}, the lines the check must print; [] when it passes).
cases = [
    ("a header and its source in one row",
     {"lib/README.md": "| `pace.h/.cpp` | the pace |", "lib/pace.h": "", "lib/pace.cpp": ""}, []),
    ("a source beside its named header",
     {"lib/README.md": "- `pace.h`: the pace", "lib/pace.h": "", "lib/pace.cpp": ""}, []),
    ("a source without a header of its own must be named",
     {"lib/README.md": "- `pace.h`: the pace", "lib/pace.h": "", "lib/main.cpp": ""},
     ["lib/main.cpp: not named in lib/README.md (add a row for main.cpp)"]),
    ("a longer name is no mention",
     {"lib/README.md": "`fast_pace.h`, `pace.hpp`, `paces.h`", "lib/pace.h": ""},
     ["lib/pace.h: not named in lib/README.md (add a row for pace.h)"]),
    ("a subfolder by its path, the path's folder written once a row",
     {"lib/README.md": "`sub/a.h/.cpp`, `b.h`", "lib/sub/a.h": "", "lib/sub/a.cpp": "", "lib/sub/b.h": ""}, []),
    ("a folder's own README is the nearest",
     {"lib/README.md": "", "lib/sub/README.md": "`a.py`", "lib/sub/a.py": ""}, []),
    ("two files of one name under one README need their paths",
     {"host/README.md": "`sim/run.cpp`, `run.cpp`", "host/sim/run.cpp": "", "host/web/run.cpp": ""},
     ["host/web/run.cpp: not named in host/README.md (add a row for web/run.cpp)"]),
    ("a folder with no README at all",
     {"newlib/x.cpp": "", "newlib/x.h": ""},
     ["newlib/x.cpp: no newlib/README.md to name it (add one, with a row for x.cpp)",
      "newlib/x.h: no newlib/README.md to name it (add one, with a row for x.h)"]),
    ("tests: their folders, and the kit's files",
     {"tests/README.md": "`pc/` and `support/`: `files.h`", "tests/pc/a_test.cpp": "",
      "tests/support/files.h": "", "tests/support/files.cpp": "", "tests/support/run.h": ""},
     ["tests/support/run.h: not named in tests/README.md (add a row for support/run.h)"]),
    ("files at the top, other kinds and build trees are not the check's",
     {"test.sh": "", "lib/README.md": "", "lib/page.js": "", "build-x/gen.cpp": ""}, []),
]
for what, files, want in cases:
    with tempfile.TemporaryDirectory() as tmp:
        tree = pathlib.Path(tmp)
        for path, text in files.items():
            f = tree / path
            f.parent.mkdir(parents=True, exist_ok=True)
            f.write_text(text + "\n")
        code, lines = run(tree)
        expect(f"{what}: {lines}", (code, lines) == ((1 if want else 0), want))

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
