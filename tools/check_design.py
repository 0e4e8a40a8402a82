#!/usr/bin/env python3
"""Holds docs/design.md's table of floors to tools/check_includes.py: every folder the script
has a rule for has a row, each row's "may include" is the script's list exactly, and every
folder reaches only folders on floors below its own. Prints one line for each difference,

    docs/design.md: host/window/: the table says it may include X; tools/check_includes.py does not

and exits 1; exits 0 when the two agree.

    tools/check_design.py [SOURCE_ROOT]
"""
import importlib.util
import pathlib
import re
import sys

TABLE_HEAD = "| floor | folder | may include |"
TICKED = re.compile(r"`([^`]+)`")


def load_rules(root):
    spec = importlib.util.spec_from_file_location("check_includes", root / "tools" / "check_includes.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.RULES


def read_table(text):
    """{folder: (floor or None, [headers] or None for anything)} from the table of floors."""
    rows, inside = {}, False
    for line in text.splitlines():
        if line.strip() == TABLE_HEAD:
            inside = True
            continue
        if not inside:
            continue
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or set(cells[0]) <= {"-"}:
            continue
        floor = int(cells[0]) if cells[0].isdigit() else None
        folders = [t for t in TICKED.findall(cells[1]) if t.endswith("/")]
        includes = None if cells[2] == "anything" else TICKED.findall(cells[2])
        for folder in folders:
            rows[folder] = (floor, includes)
    return rows


def owner(header, rules):
    """The folder of `header` as the include check sees it (the longest rule that matches)."""
    best = None
    for folder in rules:
        if header.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def check(root):
    design = root / "docs" / "design.md"
    rules = load_rules(root)
    rows = read_table(design.read_text())
    problems = []
    if not rows:
        return [f"docs/design.md: no table of floors (a table headed {TABLE_HEAD})"]
    for folder, rule in rules.items():
        if folder not in rows:
            problems.append(f"docs/design.md: {folder}: tools/check_includes.py has a rule for it; the table has no row")
            continue
        floor, includes = rows[folder]
        if rule is None or includes is None:
            if (rule is None) != (includes is None):
                said = "anything" if includes is None else "a list"
                problems.append(f"docs/design.md: {folder}: the table says {said}; tools/check_includes.py says "
                                f"{'anything' if rule is None else 'a list'}")
            continue
        for h in sorted(set(includes) - set(rule)):
            problems.append(f"docs/design.md: {folder}: the table says it may include {h}; "
                            "tools/check_includes.py does not")
        for h in sorted(set(rule) - set(includes)):
            problems.append(f"docs/design.md: {folder}: tools/check_includes.py lets it include {h}; "
                            "the table does not say so")
        for h in rule:
            target = owner(h, rules)
            if target is None or target == folder:
                continue
            below = rows.get(target, (None, None))[0]
            if floor is None or below is None or below >= floor:
                problems.append(f"docs/design.md: {folder} (floor {floor}) includes {h} of {target} "
                                f"(floor {below}): not a floor below")
    for folder in rows:
        if folder not in rules:
            problems.append(f"docs/design.md: {folder}: a row in the table; tools/check_includes.py has no rule for it")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
