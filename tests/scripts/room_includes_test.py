#!/usr/bin/env python3
"""The rooms of setup/Zelvane held to their order: no file of a room includes a header of a room
above it, every source file lies in a room, and each room's library links no room above it.

The order, top room first, is the one line `set(ZV_ZELVANE_ROOMS ...)` of setup/Zelvane/CMakeLists.txt.
A file includes a header of another room by its path below setup/ ("Zelvane/timeline/layout.h"),
one of its own room by bare name ("layout.h"); headers outside setup/Zelvane are not looked at.

Usage: room_includes_test.py [ROOT]     (ROOT: the source tree, by default two folders up)
       room_includes_test.py --self-test (a small tree with one fault of each kind is caught)
"""
import pathlib
import re
import sys
import tempfile

SOURCE_SUFFIXES = {".cpp", ".h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def room_order(cmake_text):
    """The rooms, top first, as setup/Zelvane/CMakeLists.txt names them."""
    found = re.search(r"^set\(ZV_ZELVANE_ROOMS ([^)$]+)\)", cmake_text, re.M)
    if not found:
        raise SystemExit("setup/Zelvane/CMakeLists.txt: no set(ZV_ZELVANE_ROOMS ...) line")
    return found.group(1).split()


def included_room(target, own_room, own_folder, rooms):
    """The room whose header `target` names, or a problem (a text) when it names none rightly."""
    if target.startswith("Zelvane/"):
        parts = target.split("/")
        if len(parts) < 3 or parts[1] not in rooms:
            return None, f'includes "{target}", which lies in no room'
        if parts[1] == own_room:
            return None, f'includes "{target}" of its own room by path; its bare name will do'
        return parts[1], None
    if "/" not in target and (own_folder / target).is_file():
        return own_room, None
    return None, None  # a header outside setup/Zelvane


def include_problems(zelvane, rooms):
    problems = []
    for path in sorted(p for p in zelvane.rglob("*") if p.suffix in SOURCE_SUFFIXES):
        relative = path.relative_to(zelvane)
        if len(relative.parts) != 2 or relative.parts[0] not in rooms:
            problems.append(f"{relative}: lies in no room ({', '.join(rooms)})")
            continue
        own_room = relative.parts[0]
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            room, problem = included_room(target, own_room, path.parent, rooms)
            if problem:
                problems.append(f"{relative}: {problem}")
            elif room and rooms.index(room) < rooms.index(own_room):
                problems.append(f'{relative}: includes "{target}" of {room}/, a room above {own_room}/')
    return problems


def link_problems(cmake_text, rooms):
    problems = []
    for room, linked in re.findall(r"target_link_libraries\(zv_zelvane_(\w+)\s+\w+\s+([^)]*)\)", cmake_text):
        if room not in rooms:
            continue
        for other in re.findall(r"\bzv_zelvane_(\w+)", linked):
            if other in rooms and rooms.index(other) <= rooms.index(room):
                problems.append(f"zv_zelvane_{room} links zv_zelvane_{other}, which is not below it")
    return problems


def check(root):
    """The problems of the rooms at `root`, one line each."""
    zelvane = root / "setup" / "Zelvane"
    cmake_text = (zelvane / "CMakeLists.txt").read_text(encoding="utf-8")
    rooms = room_order(cmake_text)
    problems = [f"setup/Zelvane/{room}/ is named in the order but is no folder"
                for room in rooms if not (zelvane / room).is_dir()]
    return problems + include_problems(zelvane, rooms) + link_problems(cmake_text, rooms)


def write(root, relative, text):
    path = root / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def self_test():
    """A tree with one fault of each kind: every fault is reported, and nothing else."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        write(root, "setup/Zelvane/CMakeLists.txt",
              "set(ZV_ZELVANE_ROOMS top middle low)\n"
              "target_link_libraries(zv_zelvane_middle PUBLIC zv_zelvane_low zv_text)\n"
              "target_link_libraries(zv_zelvane_low PUBLIC zv_zelvane_middle)\n")
        write(root, "setup/Zelvane/top/a.cpp",
              '#include "a.h"\n#include "Zelvane/middle/b.h"\n#include "Zelvane/low/c.h"\n#include "text/x.h"\n')
        write(root, "setup/Zelvane/top/a.h", "")
        write(root, "setup/Zelvane/middle/b.h", '#include "Zelvane/low/c.h"\n')
        write(root, "setup/Zelvane/middle/b.cpp", '#include "b.h"\n#include "Zelvane/middle/b.h"\n')
        write(root, "setup/Zelvane/low/c.h", '#include "Zelvane/top/a.h"\n#include "Zelvane/c.h"\n')
        write(root, "setup/Zelvane/flat.cpp", "")
        found = check(root)
        expected = [
            "flat.cpp: lies in no room (top, middle, low)",
            'low/c.h: includes "Zelvane/top/a.h" of top/, a room above low/',
            'low/c.h: includes "Zelvane/c.h", which lies in no room',
            'middle/b.cpp: includes "Zelvane/middle/b.h" of its own room by path; its bare name will do',
            "zv_zelvane_low links zv_zelvane_middle, which is not below it",
        ]
        if sorted(found) != sorted(expected):
            print("room_includes_test.py --self-test: expected", *expected, "found", *found, sep="\n  ")
            return 1
    print("room_includes_test.py: each kind of fault is found in a small tree")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2])
    problems = check(root.resolve())
    for problem in problems:
        print(f"setup/Zelvane: {problem}")
    if problems:
        return 1
    print("setup/Zelvane: every file lies in a room and includes or links only its room and those below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
