#!/usr/bin/env python3
"""Holds the READMEs to the tree: every source file is named in its folder's README.md, the
nearest one from the file's folder up to (not including) the top of the tree. Under tests/ the
folders follow the sources, so tests/README.md names each folder of tests (`name/`) and each
file of the kit, tests/support/. Prints, for each source file no README names,

    PATH: not named in README (add a row for NAME)

and exits 1; exits 0 when every source file is named.

A README names a file by its name with the extension (`pace.cpp`), or with the other
extensions of its kind before it (`pace.h/.cpp` names pace.h and pace.cpp), at the start of a
word or after a `/`; a .cpp beside its header is named with it. Where two files of one name lie in different folders under one README, the
README must name each by its path from the README's folder (`sim/run.cpp`, `web/run.cpp`).

    tools/check_readmes.py [SOURCE_ROOT]
"""
import pathlib
import re
import subprocess
import sys

SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp", ".py", ".sh"}
SKIP = {".git", "node_modules"}  # and build* at the top


def source_files(root):
    """The tracked source files of a git checkout; else every source file under `root`."""
    try:
        out = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], capture_output=True, check=True).stdout
        paths = [p for p in out.decode().split("\0") if p]
    except (OSError, subprocess.CalledProcessError):
        paths = [f.relative_to(root).as_posix() for f in root.rglob("*") if f.is_file()]
    keep = []
    for p in paths:
        parts = p.split("/")
        if len(parts) < 2 or parts[0].startswith("build") or any(part in SKIP for part in parts):
            continue  # files at the top are the root README's business
        if pathlib.PurePosixPath(p).suffix in SOURCE_SUFFIXES and (root / p).is_file():
            keep.append(p)
    return sorted(keep)


def readme_for(root, path):
    """The README.md that must name `path`, and the name it must use (relative to its folder)."""
    parts = path.split("/")
    if parts[0] == "tests" and len(parts) > 2 and parts[1] != "support":
        return "tests/README.md", parts[1] + "/"
    folder = parts[:-1]
    while folder:
        readme = "/".join(folder) + "/README.md"
        if (root / readme).is_file():
            return readme, "/".join(parts[len(folder):])
        folder = folder[:-1]
    return parts[0] + "/README.md", "/".join(parts[1:])


def named(text, name, by_path):
    """Whether README `text` names `name` (a path below the README's folder, or `folder/`)."""
    if name.endswith("/"):
        return re.search(r"(?<![\w.-])" + re.escape(name), text) is not None
    p = pathlib.PurePosixPath(name)
    stem, ext = (str(p.with_suffix("")) if by_path else p.stem), p.suffix
    # stem.ext, or stem.h/.cpp and the like: the other extensions may stand before this one.
    pattern = (r"(?<![\w.-])" + ("" if by_path else r"(?:[\w.-]+/)*") + re.escape(stem) +
               r"(?:\.\w+/)*" + re.escape(ext) + r"(?![\w])")
    return re.search(pattern, text) is not None


def check(root):
    files = source_files(root)
    wanted = {}  # README -> [(path, name)]
    for path in files:
        readme, name = readme_for(root, path)
        wanted.setdefault(readme, []).append((path, name))
    problems = []
    for readme, entries in sorted(wanted.items()):
        readme_file = root / readme
        if not readme_file.is_file():
            for path, _ in entries:
                problems.append(f"{path}: no {readme} to name it (add one, with a row for {path.split('/')[-1]})")
            continue
        text = readme_file.read_text(errors="replace")
        names = [pathlib.PurePosixPath(n).name for _, n in entries if not n.endswith("/")]
        for path, name in entries:
            by_path = not name.endswith("/") and names.count(pathlib.PurePosixPath(name).name) > 1
            header = str(pathlib.PurePosixPath(name).with_suffix(".h"))
            if name.endswith((".c", ".cc", ".cpp")) and named(text, header, by_path):
                continue  # a source with its header: one piece, named by the header
            if not named(text, name, by_path):
                shown = path if not name.endswith("/") else readme.rsplit("/", 1)[0] + "/" + name
                problems.append(f"{shown}: not named in {readme} (add a row for {name})")
    return sorted(set(problems))


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
