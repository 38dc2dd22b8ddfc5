#!/usr/bin/env python3
"""Reads what a GTK dialog shows through the accessibility bus (AT-SPI over D-Bus), the way a
screen reader does: the labels of every window on the screen, one a line.

    dialog_text.py [SECONDS]

A GTK message dialog is known there by its kind ("Information", "Question", "Error"), not by its
title: call this while the dialog of interest is the only one up. Needs the session bus in
DBUS_SESSION_BUS_ADDRESS and a program started with its accessibility bridge on (NO_AT_BRIDGE and
GTK_A11Y unset). Waits up to SECONDS (default 10) for a window with text; exits 1 when none comes.
"""

import os
import re
import subprocess
import sys
import time

ACCESSIBLE = "org.a11y.atspi.Accessible"
# AT-SPI roles and states (atspi-constants.h).
ROLE_LABEL = 29
STATE_SHOWING = 25


def send(bus, destination, path, method, *arguments):
    """The reply of a D-Bus call as dbus-send prints it (after its header line), or None."""
    output = subprocess.run(["dbus-send", "--bus=" + bus, "--print-reply", "--reply-timeout=3000",
                             "--dest=" + destination, path, method, *arguments],
                            capture_output=True, text=True, timeout=10)
    if output.returncode != 0:
        return None
    return output.stdout.partition("\n")[2]


def a11y_address():
    reply = send(os.environ["DBUS_SESSION_BUS_ADDRESS"], "org.a11y.Bus", "/org/a11y/bus",
                 "org.a11y.Bus.GetAddress")
    if reply is None:
        raise SystemExit("no accessibility bus on the session bus")
    return re.search(r'string "(.*)"', reply).group(1)


class Bus:
    def __init__(self, address):
        self.address = address

    def call(self, node, method, *arguments):
        return send(self.address, node[0], node[1], method, *arguments) or ""

    def children(self, node):
        return re.findall(r'string "([^"]*)"\s+object path "([^"]*)"', self.call(node, ACCESSIBLE + ".GetChildren"))

    def role(self, node):
        found = re.search(r"uint32 (\d+)", self.call(node, ACCESSIBLE + ".GetRole"))
        return int(found.group(1)) if found else None

    def showing(self, node):
        found = re.search(r"uint32 (\d+)", self.call(node, ACCESSIBLE + ".GetState"))
        return bool(found and int(found.group(1)) & (1 << STATE_SHOWING))

    def name(self, node):
        # The string as it is, quotes and line breaks included: it runs to the reply's last quote.
        reply = self.call(node, "org.freedesktop.DBus.Properties.Get", "string:" + ACCESSIBLE, "string:Name")
        found = re.search(r'variant\s+string "(.*)"\s*$', reply, re.S)
        return found.group(1) if found else ""


def labels(bus, node, depth=0):
    texts = []
    if depth > 30:
        return texts
    for child in bus.children(node):
        if bus.role(child) == ROLE_LABEL:
            texts.append(bus.name(child))
        texts.extend(labels(bus, child, depth + 1))
    return texts


def showing_windows(bus):
    for application in bus.children(("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")):
        for window in bus.children(application):
            if bus.showing(window):
                yield window


def main():
    limit = float(sys.argv[1]) if len(sys.argv) > 1 else 10
    bus = Bus(a11y_address())
    deadline = time.monotonic() + limit
    while True:
        texts = [text for window in showing_windows(bus) for text in labels(bus, window) if text]
        if texts:
            print("\n".join(texts))
            return
        if time.monotonic() > deadline:
            raise SystemExit("no window with text on the accessibility bus within %gs" % limit)
        time.sleep(0.3)


if __name__ == "__main__":
    main()
