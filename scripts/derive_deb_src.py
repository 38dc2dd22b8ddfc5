#!/usr/bin/env python3
"""Prints a deb-src entry for every enabled deb entry of the machine's one-line (.list) and deb822
(.sources) apt source files; disabled files (any other name) and deb-src entries are left out as
they are. Used by scripts/windows-deps.
"""

import glob, re, sys

def one_line(path):
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.split("#", 1)[0].strip()
        words = line.split()
        if not words or words[0] != "deb":
            continue
        options = ""
        rest = line[3:].strip()
        if rest.startswith("["):
            options, rest = rest[1:].split("]", 1)
            options = options.strip()
        parts = rest.split()
        if len(parts) < 2:
            continue
        print("deb-src " + (f"[{options}] " if options else "") + " ".join(parts))

def deb822(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    for stanza in re.split(r"\n\s*\n", text):
        fields, key = {}, None
        for line in stanza.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            if line[0] in " \t" and key:
                fields[key] += "\n" + line.strip()
                continue
            key, _, value = line.partition(":")
            key = key.strip().lower()
            fields[key] = value.strip()
        if "deb" not in fields.get("types", "").split():
            continue
        if fields.get("enabled", "yes").lower() == "no":
            continue
        options = []
        if "signed-by" in fields and "\n" not in fields["signed-by"]:
            options.append("signed-by=" + fields["signed-by"])
        for name in ("trusted", "check-valid-until"):
            if name in fields:
                options.append(f"{name}={fields[name]}")
        prefix = "deb-src " + (f"[{' '.join(options)}] " if options else "")
        components = fields.get("components", "")
        for uri in fields.get("uris", "").split():
            for suite in fields.get("suites", "").split():
                print(prefix + f"{uri} {suite} {components}".strip())

files = ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*"))
for path in files:
    try:
        if path.endswith(".sources"):
            deb822(path)
        elif path.endswith(".list"):
            one_line(path)
    except OSError:
        pass
