#!/usr/bin/env python3
"""Checks the package ZIP: one top folder holding start_setup.exe and the catalogue's XML files,
nothing else. Used by scripts/test-windows.

    check_package.py PACKAGE CATALOGUE_DIR
"""

import os, sys, zipfile
package, catalogue = sys.argv[1:]
names = [n for n in zipfile.ZipFile(package).namelist() if not n.endswith("/")]
tops = {n.split("/")[0] for n in names}
inner = sorted(n.split("/", 1)[1] for n in names)
expected = sorted(["start_setup.exe"] + ["_translations/" + f for f in os.listdir(catalogue) if f.endswith(".xml")])
if len(tops) != 1 or inner != expected:
    sys.exit("test-windows: the package holds %r, expected one folder with %r" % (names, expected))
