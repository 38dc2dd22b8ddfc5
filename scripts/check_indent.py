#!/usr/bin/env python3
"""Checks that shell scripts indent by two spaces: outside here-documents every line's leading
white space is spaces only, a multiple of two, and at most two more than the line before it
(a continuation line too). Prints each line that is not.

    check_indent.py FILE...
"""

import re
import sys

HEREDOC = re.compile(r"<<-?\s*(['\"]?)([A-Za-z_][A-Za-z0-9_]*)\1")


def bad_lines(path):
    ending, previous = None, 0
    with open(path, encoding="utf-8") as script:
        for number, line in enumerate(script, start=1):
            line = line.rstrip("\n")
            if ending is not None:
                if line.strip() == ending:
                    ending = None
                continue
            found = HEREDOC.search(line)
            if found and not line.lstrip().startswith("#"):
                ending = found.group(2)
            if not line.strip():
                continue
            lead = line[: len(line) - len(line.lstrip(" \t"))]
            if "\t" in lead or len(lead) % 2 or len(lead) > previous + 2:
                yield number, line
            previous = len(lead)


def main():
    failed = False
    for path in sys.argv[1:]:
        for number, line in bad_lines(path):
            print("%s:%d: not indented by two spaces: %s" % (path, number, line.strip()))
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
