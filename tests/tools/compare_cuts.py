#!/usr/bin/env python3
"""For every FCPXML file under the folders given and every timeline of it, compares the cut list
that checker.py works out on its own with the one the reader gives (dump_cuts), and for every
readable one the parts the exports list (`checker.py parts`, `dump_cuts FILE N parts`); prints each
difference.

    compare_cuts.py DUMP_CUTS CHECKER FOLDER...
"""

import os
import re
import subprocess
import sys


def listing(command):
    done = subprocess.run(command, capture_output=True, text=True, encoding="utf-8", timeout=120)
    if done.returncode != 0:
        raise SystemExit("%s ended with %d: %s" % (" ".join(command), done.returncode, done.stderr))
    return done.stdout.splitlines(), done.stderr.strip()


def main():
    dump, checker, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    differences, compared = [], 0
    files = sorted(os.path.join(top, name) for folder in folders for top, _, names in os.walk(folder)
                   for name in names if name.lower().endswith(".fcpxml"))
    for path in files:
        number, count = 1, 1
        while number <= count:
            expected, why = listing([sys.executable, checker, "cuts", "--fixture", path, "--timeline", str(number)])
            got, reason = listing([dump, path, str(number)])
            header = re.match(r"timeline \d+ of (\d+):", expected[0]) if expected else None
            count = int(header.group(1)) if header else 0
            compared += 1
            if got != expected:
                differences.append("%s, timeline %d:\n  checker: %s%s\n  reader:  %s%s" % (
                    path, number, " | ".join(expected), " (%s)" % why if why else "",
                    " | ".join(got), " (%s)" % reason if reason else ""))
            if got == expected and got[1:2] != ["unreadable"]:
                expected, why = listing([sys.executable, checker, "parts", "--fixture", path, "--timeline",
                                         str(number)])
                got, reason = listing([dump, path, str(number), "parts"])
                if got != expected:
                    differences.append("%s, timeline %d, parts:\n  checker: %s%s\n  reader:  %s%s" % (
                        path, number, " | ".join(expected), " (%s)" % why if why else "",
                        " | ".join(got), " (%s)" % reason if reason else ""))
            number += 1
    for difference in differences:
        print("DIFFERENT: " + difference)
    print("%d timelines compared, %d differ" % (compared, len(differences)))
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main()
