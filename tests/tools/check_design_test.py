#!/usr/bin/env python3
"""tools/check_design.py passes on the tree and fails, saying the folder and what differs, when
docs/design.md's table of floors and tools/check_includes.py part: drift planted on either side."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

root = pathlib.Path(sys.argv[1])
script = root / "tools" / "check_design.py"


def run(tree):
    r = subprocess.run([sys.executable, str(tree / "tools" / "check_design.py"), str(tree)],
                       capture_output=True, text=True)
    return r.returncode, r.stdout.splitlines()


failures = []


def expect(what, cond):
    if not cond:
        failures.append(what)


code, lines = run(root)
expect(f"the table of floors says what the include check holds: {lines}", code == 0 and lines == [])


def planted(edit_rules=None, edit_design=None):
    """The check's lines on a copy of the two files with one side edited (old, new)."""
    with tempfile.TemporaryDirectory() as tmp:
        tree = pathlib.Path(tmp)
        (tree / "tools").mkdir()
        (tree / "docs").mkdir()
        shutil.copy(script, tree / "tools")
        for path, edit in (("tools/check_includes.py", edit_rules), ("docs/design.md", edit_design)):
            text = (root / path).read_text()
            if edit:
                assert edit[0] in text, edit[0]
                text = text.replace(edit[0], edit[1], 1)
            (tree / path).write_text(text)
        return run(tree)


V = "docs/design.md: "
cases = [
    ("a new folder in the script without a row",
     ('    "text/": [],\n', '    "text/": [],\n    "sound/": [],\n'), None,
     [V + "sound/: tools/check_includes.py has a rule for it; the table has no row"]),
    ("a rule loosened in the script",
     ('"viewer/": ["machine/"]', '"viewer/": ["machine/", "pc/io.h"]'), None,
     [V + "viewer/: tools/check_includes.py lets it include pc/io.h; the table does not say so"]),
    ("an include the table adds",
     None, ("| `viewer/` (the picture viewer) | `machine/` |", "| `viewer/` (the picture viewer) | `machine/`, `text/` |"),
     [V + "viewer/: the table says it may include text/; tools/check_includes.py does not"]),
    ("a row for a folder the script has no rule for",
     None, ("| 2 | `viewer/`", "| 2 | `player/` |  |\n| 2 | `viewer/`"),
     [V + "player/: a row in the table; tools/check_includes.py has no rule for it"]),
    ("a rule that reaches the same floor",
     None, ("| 3 | `capture/`", "| 2 | `capture/`"),
     [V + "capture/ (floor 2) includes image/ of image/ (floor 2): not a floor below",
      V + "capture/ (floor 2) includes content/ of content/ (floor 2): not a floor below"]),
]
for what, rules_edit, design_edit, want in cases:
    code, lines = planted(rules_edit, design_edit)
    expect(f"{what}: {lines}", code == 1 and lines == want)

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
