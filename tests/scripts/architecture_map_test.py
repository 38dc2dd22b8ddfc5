#!/usr/bin/env python3
"""docs/architecture.md's map of the folders against the tree: every folder the map names exists,
and every source folder of the tree is named in it.

The map is the code block under "## The folders"; a line that starts at the left margin names one
or more folders at its start ("fuzz/, bench/"), each without a blank in its name. The
source folders are setup/*, setup/*/*, start_setup, every folder under tools/ that holds a source
file, tests/*, bench and fuzz.

Usage: architecture_map_test.py [ROOT]   (ROOT: the source tree, by default two folders up)
"""
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".cpp", ".h", ".c", ".py", ".sh"}


def map_lines(text):
    """The lines of the code block under the heading "## The folders"."""
    section = re.search(r"^## The folders\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    if not section:
        raise SystemExit('docs/architecture.md: no "## The folders" section')
    block = re.search(r"^```[^\n]*\n(.*?)^```", section.group(1), re.S | re.M)
    if not block:
        raise SystemExit('docs/architecture.md: no code block under "## The folders"')
    return block.group(1).splitlines()


def named_folders(lines):
    """Each folder a map line names at its left margin, as written, without the trailing "/"."""
    names = []
    for line in lines:
        if not line or line[0].isspace():
            continue
        listed = re.match(r"[^\s,]+(?:,\s*[^\s,]+)*", line).group(0)
        names += [name.strip().rstrip("/") for name in listed.split(",")]
    return names


def visible_folders(folder):
    return sorted(p for p in folder.iterdir()
                  if p.is_dir() and not p.name.startswith(".") and p.name != "__pycache__")


def source_folders(root):
    """The folders of the tree that the map must name, relative to `root`."""
    found = []
    setup = root / "setup"
    for first in visible_folders(setup):
        found.append(first)
        found += visible_folders(first)
    found += visible_folders(root / "tests")
    for folder in sorted((root / "tools").rglob("*")):
        if folder.is_dir() and "__pycache__" not in folder.parts and any(
                f.is_file() and f.suffix in SOURCE_SUFFIXES for f in folder.iterdir()):
            found.append(folder)
    found += [root / "start_setup", root / "bench", root / "fuzz"]
    return [p.relative_to(root).as_posix() for p in found]


def check(root):
    """The problems of the map against the tree at `root`, one line each."""
    doc = root / "docs" / "architecture.md"
    names = named_folders(map_lines(doc.read_text(encoding="utf-8")))
    problems = [f"the map names {name}/, which is no folder of the tree"
                for name in names if not (root / name).is_dir()]
    problems += [f"the map does not name {folder}/" for folder in source_folders(root)
                 if folder not in names]
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2])
    problems = check(root.resolve())
    for problem in problems:
        print(f"docs/architecture.md: {problem}")
    if problems:
        return 1
    print("docs/architecture.md: the map names every source folder, and only folders that exist")
    return 0


if __name__ == "__main__":
    sys.exit(main())
