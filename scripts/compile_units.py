#!/usr/bin/env python3
"""Prints the source files of a compile_commands.json that lie under the given folders of the
source tree, each once, relative to the tree, sorted.

    compile_units.py COMPILE_COMMANDS ROOT FOLDER...
"""

import json
import os
import sys


def main():
    commands, root, folders = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3:]
    units = set()
    with open(commands, encoding="utf-8") as database:
        for entry in json.load(database):
            path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            relative = os.path.relpath(path, root)
            if relative.split(os.sep)[0] in folders:
                units.add(relative)
    for unit in sorted(units):
        print(unit)


if __name__ == "__main__":
    main()
