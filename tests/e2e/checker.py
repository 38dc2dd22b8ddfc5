#!/usr/bin/env python3
"""Checks what an end-to-end run left behind against what the fixture shoot implies.

The expected keys are worked out here from the FCPXML file itself, independently of the program:
the timeline (the candidate --timeline, the first by default, as `cuts` below reads it) and its
format (the sequence's, else the first), each cut's frame (its time divided by the frame duration, exactly,
rounded half to even) labelled at the nominal rate (the rate rounded up), drop frame when the
sequence says DF at 30 or 60; the recorder's form (every cut named after an angle: time from
start, camera by the angle's position among all mc-angles) or the editor's form (time from
offset, camera by the position of the live video angle in the referenced multicam); and the
editor's key protocol for each cut.

    checker.py text CATALOGUE_DIR KEY            prints the catalogue text of KEY
    checker.py version                           prints the version of project() in CMakeLists.txt
    checker.py welcome                           prints the welcome box's title (with the version)
    checker.py summary RECORD                    prints what the rehearsal editor received
    checker.py transfer --fixture DIR --record FILE --workdir DIR --mode single|dual
                        --status N --windows FILE [--escape]
                        [--log-in workdir|documents|none --documents DIR] [--dialog FILE]
                        [--timeline N] [--layout FILE] [--stopped-after N]
    checker.py resumed --fixture DIR --record FILE --workdir DIR --status N --windows FILE
                       --opened FILE --dialog FILE --stopped-after N
    checker.py killed --record FILE --workdir DIR --status N --fixture DIR [--timeline N]
    checker.py refused --record FILE --workdir DIR --status N --windows FILE --expect-status N
    checker.py cancelled --workdir DIR --status N --windows FILE --record FILE
    checker.py unusable --record FILE --workdir DIR --status N --windows FILE
    checker.py no-fcpxml --record FILE --workdir DIR --status N --windows FILE --expect-status N
    checker.py cuts --fixture FILE [--timeline N]   prints timeline N's cut list (from 1; default 1)
    checker.py parts --fixture FILE [--timeline N]  prints the parts the exports list of timeline N

`cuts` reads the file as Final Cut Pro plays it. The candidates for the timeline are every
project's sequence in document order, then every compound clip (a media holding a sequence) that
an event lists as a ref-clip and that no other candidate's storyline uses, anywhere inside it or
inside the compound clips it uses, in the event's order; a candidate counts when it yields a cut.
A storyline's cuts are the mc-clips of its spine (not those with a lane), an mc-clip covering
[offset, offset + duration) (one without a duration is a cut where it starts), and those that ref-clips show: a ref-clip at offset O with start S
(absent: the referenced sequence's tcStart) and duration D shows the inner [S, S + D) at
[O, O + D), so a cut visible there starts at O + max(its offset, S) - S; each excerpt starts with
a cut of its own. The output is one line for the candidate ("timeline N of M: KIND "NAME", C cuts,
LENGTH") and one "TIMECODE CAMERA" line per cut, or "unreadable" where the file or the timeline
cannot be used (the reason goes to stderr).

`parts` reads the same timeline as the exports list it: the cuts in time order, each up to the
next cut in time (the recorder's; the editor's at most to its own end), the later in the file
winning at one frame; each split where a clip of the live camera begins or ends inside it. The
camera's clips are the recorder's assets at their own start, or the items of the editor's angle
(asset-clip, video, audio, clip and sync-clip through their primary item, ref-clip through its
compound clip) placed in angle time, the multicam time minus the multicam's tcStart (0 instead
when every angle item lies at or after a tcStart above 0). One line per part: "CUT TIMECODE
CAMERA FILE|- picture|-".

Both rehearsal editors write one record format. The program's catalogue and console are in the
working directory, or with --install DIR in the folder it is installed in. The scenarios that
check a transfer log take --crlf for the Windows program, which ends the log's lines with CR LF,
and --wine-prefix DIR when the program shows paths as Windows does (drive C: the prefix's
drive_c, drive Z: the root). --log-in says where the log must be: the working directory (the
default), the documents folder --documents (the working directory took none), or nowhere (neither
took one: status 6). --dialog is the finish dialog's text as read from the screen. A fixture with
several timelines shows the timeline chooser before the prompt, and the console names the one
chosen; --layout FILE holds the prompt's layout rows, which the console must show in that order.

A run stopped by Esc (--escape) leaves the resume record beside its log, which says how many cuts
reached the editor; --stopped-after N asks that they be N. `resumed` checks the run after one that
stopped after N cuts, in the same working directory, which continued: the editor (a fresh record)
received exactly cuts N+1 to the last, its log lists those and says it continued, the first run's
log is still there, and the finish dialog counts every cut of the timeline.
"""

import argparse
import csv
import datetime
from fractions import Fraction
import glob
import math
import os
import re
import sys
import urllib.parse
import xml.etree.ElementTree as ET

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
    return condition


def finish():
    if FAILURES:
        for failure in FAILURES:
            print("FAIL: " + failure)
        sys.exit(1)
    print("OK")


# --- the fixture -------------------------------------------------------------------------------

def rational(text):
    """A time value "N/Ds" or "Ns" as an exact Fraction of seconds."""
    if text.endswith("s"):
        text = text[:-1]
    numerator, _, denominator = text.partition("/")
    return Fraction(int(numerator), int(denominator or "1"))


def frame_label(frame, rate, drop_frame):
    """HH:MM:SS:FF of a frame index at a nominal rate; SMPTE drop frame skips the first two (four at
    60) labels of every minute that is not a multiple of ten."""
    if drop_frame:
        dropped = rate // 15
        ten_minutes, rest = divmod(frame, rate * 600 - dropped * 9)
        frame += dropped * 9 * ten_minutes
        if rest > dropped:
            frame += dropped * ((rest - dropped) // (rate * 60 - dropped))
    return "%02d:%02d:%02d:%02d" % (frame // (rate * 3600), frame // (rate * 60) % 60, frame // rate % 60,
                                    frame % rate)


def timecode(time, frame_duration, drop_frame):
    frames = round(time / frame_duration)  # Python rounds a Fraction half to even
    rate = math.ceil(1 / frame_duration)
    return frame_label(frames, rate, drop_frame and rate in (30, 60))


def fixture_file(folder):
    files = [name for name in os.listdir(folder) if name.upper().endswith(".FCPXML")]
    if len(files) != 1:
        raise SystemExit("the fixture folder must hold exactly one FCPXML file: %r" % files)
    return os.path.join(folder, files[0])


def fixture_timelines(folder):
    """The candidates for the timeline of the fixture folder's file, as Final Cut Pro plays it."""
    document = Document(load_document(fixture_file(folder)))
    return document, document.candidates()


def fixture_cuts(folder, timeline=1):
    """(timecode, camera) of each cut of candidate `timeline` (from 1), read as `cuts` reads it."""
    document, found = fixture_timelines(folder)
    if not 1 <= timeline <= len(found):
        raise SystemExit("the fixture has %d timelines, not %d" % (len(found), timeline))
    _, _, sequence, cuts, _ = found[timeline - 1]
    return document.keyed(sequence, cuts)


def expected_keys(cuts):
    """The key lines of the record for these cuts, in order."""
    lines = []

    def tap(keysym, ctrl=0):
        lines.append("key %s down ctrl=%d" % (keysym, ctrl))
        lines.append("key %s up ctrl=%d" % (keysym, ctrl))

    for tc, camera in cuts:
        tap("F5")
        for digit in tc.replace(":", ""):
            tap("KP_" + digit)
        tap("Return")
        tap("F5")
        tap("v")
        tap("F8")
        lines.append("key Control_L down ctrl=0")
        tap("KP_%d" % camera, 1)
        lines.append("key Control_L up ctrl=1")
    return lines


# --- timelines as Final Cut Pro plays them -----------------------------------------------------

MAX_COMPOUND_DEPTH = 16
MAX_ANGLES = 64
# The items of an angle that show media, those that hold them, and every item of a storyline.
MEDIA_ITEMS = ("asset-clip", "video", "audio", "clip", "sync-clip")
CONTAINERS = ("clip", "sync-clip")
STORY_ITEMS = MEDIA_ITEMS + ("spine", "mc-clip", "ref-clip", "gap", "title")


class Unreadable(Exception):
    """The file, or the timeline asked for, cannot be used."""


def time_of(element, name, absent=Fraction(0)):
    text = element.get(name)
    if text is None:
        return absent
    try:
        value = rational(text)
    except (ValueError, ZeroDivisionError) as failure:
        raise Unreadable("%s=%r: %s" % (name, text, failure))
    return value


def load_document(path):
    with open(path, "rb") as source:
        data = source.read()
    if b"<!ENTITY" in data:
        raise Unreadable("the document declares entities")
    try:
        return ET.fromstring(data)
    except ET.ParseError as failure:
        raise Unreadable("not well-formed: %s" % failure)


class Document:
    def __init__(self, root):
        self.root = root
        self.compounds = {}  # media id -> (name, sequence); the first of an id counts
        self.multicams = {}  # media id -> multicam
        for media in root.findall("resources/media"):
            sequence, multicam = media.find("sequence"), media.find("multicam")
            if sequence is not None:
                self.compounds.setdefault(media.get("id"), (media.get("name", ""), sequence))
            if multicam is not None:
                self.multicams.setdefault(media.get("id"), multicam)

    def used_by(self, sequence, used):
        """Adds the compound clips `sequence` refers to anywhere, and theirs, to `used`."""
        for clip in sequence.iter("ref-clip"):
            ref = clip.get("ref")
            if ref in self.compounds and ref not in used:
                used.add(ref)
                self.used_by(self.compounds[ref][1], used)
        return used

    def storylines(self):
        """(kind, name, sequence) of every storyline that can be the timeline, in order."""
        result = []
        used = set()
        for project in self.root.iter("project"):
            for sequence in project.findall("sequence"):
                result.append(("project", project.get("name", ""), sequence))
                self.used_by(sequence, used)
        listed = []
        for event in self.root.iter("event"):
            for clip in event.findall("ref-clip"):
                ref = clip.get("ref")
                if ref in self.compounds and ref not in listed:
                    listed.append(ref)
        for ref in listed:
            by_others = set()
            for other in listed:
                if other != ref:
                    self.used_by(self.compounds[other][1], by_others)
            if ref not in used and ref not in by_others:
                name, sequence = self.compounds[ref]
                result.append(("compound clip", name, sequence))
        return result

    def flatten(self, sequence):
        """(start, end, mc-clip[, how far into the mc-clip it starts]) of every cut of the sequence's
        primary storyline, on its timeline."""
        cuts = []

        def walk(spine, window, depth):
            # window: inner times [low, high) show at time + shift; None shows everything.
            for element in list(spine) if spine is not None else []:
                if element.get("lane") is not None:
                    continue
                if element.tag == "mc-clip":
                    # One without a duration (the recorder writes none) is a cut where it starts.
                    low = time_of(element, "offset")
                    high = low + time_of(element, "duration")
                    if not window:
                        cuts.append((low, high, element))
                    elif low == high and window[0] <= low < window[1]:
                        cuts.append((low + window[2], low + window[2], element))
                    elif max(low, window[0]) < min(high, window[1]):
                        cuts.append((max(low, window[0]) + window[2], min(high, window[1]) + window[2], element,
                                     max(low, window[0]) - low))
                elif element.tag == "ref-clip" and element.get("ref") in self.compounds:
                    if depth + 1 > MAX_COMPOUND_DEPTH:
                        raise Unreadable("compound clips nested too deep")
                    inner = self.compounds[element.get("ref")][1]
                    at, length = time_of(element, "offset"), time_of(element, "duration")
                    start = time_of(element, "start", time_of(inner, "tcStart"))
                    # The part of the ref-clip the outer window shows, in the outer storyline's time.
                    low, high, shift = at, at + length, Fraction(0)
                    if window:
                        low, high, shift = max(low, window[0]), min(high, window[1]), window[2]
                    if low < high:
                        walk(inner.find("spine"), (low - at + start, high - at + start, shift + at - start),
                             depth + 1)

        walk(sequence.find("spine"), None, 0)
        return cuts

    def multicam_at(self, cut):
        """The multicam time a flattened cut shows at its start: the mc-clip's start (absent: its
        multicam's tcStart) plus how far into the mc-clip the cut starts."""
        at, _, clip = cut[0], cut[1], cut[2]
        multicam = self.multicams.get(clip.get("ref"))
        start = time_of(clip, "start", time_of(multicam, "tcStart") if multicam is not None else Fraction(0))
        return start + cut[3] if len(cut) > 3 else start

    def candidates(self):
        """(kind, name, sequence, cuts, length) of the storylines that yield cuts."""
        result = []
        for kind, name, sequence in self.storylines():
            cuts = self.flatten(sequence)
            if cuts:
                length = time_of(sequence, "duration",
                                 max(Fraction(0), cuts[-1][1] - time_of(sequence, "tcStart")))
                result.append((kind, name, sequence, cuts, length))
        return result

    def keyed(self, sequence, cuts):
        """(timecode, camera) of each cut, in the recorder's form or the editor's."""
        formats = self.root.findall("resources/format")
        chosen = sequence.get("format")
        form = next((f for f in formats if f.get("id") == chosen), None) if chosen else \
            (formats[0] if formats else None)
        if form is None or form.get("frameDuration") is None:
            raise Unreadable("no format with a frame duration")
        frame_duration = time_of(form, "frameDuration")
        if frame_duration <= 0:
            raise Unreadable("frame duration %s" % frame_duration)
        drop_frame = sequence.get("tcFormat") == "DF"
        numbers = {}
        angles = self.root.findall("resources/media/multicam/mc-angle")
        for position, angle in enumerate(angles, start=1):
            if angle.get("name") is not None:
                numbers[angle.get("name")] = position

        def label(time):
            if time < 0:
                raise Unreadable("a negative time")
            return timecode(time, frame_duration, drop_frame)

        result = []
        if all(cut[2].get("name") in numbers for cut in cuts):
            if len(angles) > MAX_ANGLES:
                raise Unreadable("%d angles" % len(angles))
            result = [(label(time_of(cut[2], "start")), numbers[cut[2].get("name")]) for cut in cuts]
        else:
            ref = cuts[0][2].get("ref")
            multicam = self.multicams.get(ref)
            if multicam is not None and len(multicam.findall("mc-angle")) > MAX_ANGLES:
                raise Unreadable("too many angles")
            for cut in cuts:
                at, clip = cut[0], cut[2]
                if clip.get("ref") != ref:
                    raise Unreadable("a second multicam")
                if multicam is None:
                    raise Unreadable("the multicam %r is not in the file" % ref)
                live = next((source.get("angleID") for source in clip.findall("mc-source")
                             if source.get("srcEnable", "all") in ("video", "all")), None)
                ids = [angle.get("angleID") for angle in multicam.findall("mc-angle")]
                if live is None or live not in ids:
                    raise Unreadable("no live video angle")
                result.append((label(at), ids.index(live) + 1))
        if any(camera > 9 for _, camera in result):
            raise Unreadable("a camera above 9")
        return result

    # --- what the exports show: the cuts part by part ------------------------------------------

    def clock(self, sequence):
        """(frame duration, drop frame) of the timeline."""
        formats = self.root.findall("resources/format")
        chosen = sequence.get("format")
        form = next((f for f in formats if f.get("id") == chosen), None) if chosen else \
            (formats[0] if formats else None)
        return time_of(form, "frameDuration"), sequence.get("tcFormat") == "DF"

    def asset(self, ref):
        return next((a for a in self.root.findall("resources/asset") if a.get("id") == ref), None)

    def item_start(self, item):
        """Where an item's own time begins: its start; absent, its asset's start for media, its
        primary item's offset for a clip or sync-clip."""
        if item.get("start") is not None:
            return time_of(item, "start")
        if item.tag in CONTAINERS:
            inner = self.primary_item(item, Fraction(0))
            return time_of(inner, "offset") if inner is not None else Fraction(0)
        asset = self.asset(item.get("ref"))
        return time_of(asset, "start") if asset is not None else Fraction(0)

    @staticmethod
    def primary_item(container, local):
        items = [i for i in container if i.get("lane") is None and i.tag in MEDIA_ITEMS]
        for item in items:
            if time_of(item, "offset") <= local < time_of(item, "offset") + time_of(item, "duration"):
                return item
        return items[0] if items else None

    def source_asset(self, item, local, depth=0):
        """The asset an item shows at its own time `local`, through clips and sync-clips."""
        if item.tag in CONTAINERS:
            inner = self.primary_item(item, local)
            if inner is None or depth >= 16:
                return None
            return self.source_asset(inner, self.item_start(inner) + local - time_of(inner, "offset"), depth + 1)
        return self.asset(item.get("ref"))

    def pieces(self, storyline, window=None, shift=Fraction(0), depth=0):
        """(from, to, item, its own time at from) of the items an angle's storyline shows, in angle
        time; a ref-clip's compound clip flattened into its items."""
        result = []
        for item in list(storyline) if storyline is not None else []:
            if item.get("lane") is not None or item.tag not in MEDIA_ITEMS + ("ref-clip",):
                continue
            offset = time_of(item, "offset")
            end = offset + time_of(item, "duration")
            low, high = (max(offset, window[0]), min(end, window[1])) if window else (offset, end)
            if not low < high:
                continue
            if item.tag == "ref-clip" and item.get("ref") in self.compounds:
                if depth + 1 <= MAX_COMPOUND_DEPTH:
                    inner = self.compounds[item.get("ref")][1]
                    start = time_of(item, "start", time_of(inner, "tcStart"))
                    result += self.pieces(inner.find("spine"), (start + low - offset, start + high - offset),
                                          shift + offset - start, depth + 1)
                continue
            result.append((low + shift, high + shift, item, self.item_start(item) + low - offset))
        return result

    @staticmethod
    def angle_origin(multicam):
        """The multicam time where the angles' storylines begin: tcStart, or 0 when every item of
        every angle lies at or after a tcStart above 0 (the recorder's placement)."""
        tc_start = time_of(multicam, "tcStart")
        if tc_start <= 0:
            return Fraction(0)
        items = [i for angle in multicam.findall("mc-angle") for i in angle
                 if i.get("lane") is None and i.tag in STORY_ITEMS]
        if items and all(time_of(i, "offset") >= tc_start for i in items):
            return Fraction(0)
        return tc_start

    def media_file(self, asset):
        """The file name an asset's media has, or None."""
        if asset is None:
            return None
        src = asset.get("src")
        if src is None:
            for rep in asset.findall("media-rep"):
                if rep.get("src") is not None and (src is None or rep.get("kind") == "original-media"):
                    src = rep.get("src")
        return None if src is None else urllib.parse.unquote(src.replace("\\", "/").rsplit("/", 1)[-1])

    def has_picture(self, angle):
        found = self.pieces(angle)
        return any(item.tag == "ref-clip" or self.picture(self.source_asset(item, local))
                   for _, _, item, local in found)

    @staticmethod
    def picture(asset):
        return asset is not None and asset.get("hasVideo") == "1"

    def parts(self, sequence, cuts):
        """(cut number, timecode, camera, clip file or "", picture) of every part of every cut, as the
        exports list them: the cuts in time order (of two at one frame the later in the file wins),
        each lasting to the next in time (the editor's at most to its own end), split where a clip of
        the live camera begins or ends inside it."""
        frame_duration, drop_frame = self.clock(sequence)
        frame = lambda time: round(time / frame_duration)
        keyed = self.keyed(sequence, cuts)
        recorder = all(cut[2].get("name") in {a.get("name") for a in
                                               self.root.findall("resources/media/multicam/mc-angle")}
                       for cut in cuts)
        rows = []  # [frame, end, camera, clips as (from, to, file, picture), angle has a picture]
        if recorder:
            angles = {a.get("name"): a for a in self.root.findall("resources/media/multicam/mc-angle")}
            for cut in cuts:
                angle = angles[cut[2].get("name")]
                direct = next((i.get("ref") for i in angle if i.tag in ("asset-clip", "video") and
                               i.get("ref") is not None), None)
                asset = self.asset(direct) if direct is not None else None
                if asset is None:
                    asset = next((a for a in reversed(self.root.findall("resources/asset"))
                                  if a.get("name") == angle.get("name")), None)
                start = time_of(cut[2], "start")
                clips = []
                if asset is not None:
                    at = time_of(asset, "start")
                    clips = [(frame(at), frame(at + time_of(asset, "duration")), self.media_file(asset),
                              self.picture(asset))]
                found = self.pieces(angle)
                angle_picture = self.has_picture(angle) if found else self.picture(asset)
                rows.append([frame(start), frame(start + cut[1] - cut[0]), None, clips, angle_picture])
        else:
            multicam = self.multicams[cuts[0][2].get("ref")]
            origin = frame(self.angle_origin(multicam))
            angles = multicam.findall("mc-angle")
            for cut, (_, camera) in zip(cuts, keyed):
                angle = angles[camera - 1]
                at = frame(cut[0])
                delta = at - (frame(self.multicam_at(cut)) - origin)
                clips = []
                for low, high, item, local in self.pieces(angle):
                    asset = self.source_asset(item, local)
                    clips.append((frame(low) + delta, frame(high) + delta, self.media_file(asset),
                                  self.picture(asset)))
                rows.append([at, frame(cut[1]), None, clips, self.has_picture(angle)])
        for row, (_, camera) in zip(rows, keyed):
            row[2] = camera
        order = sorted(range(len(rows)), key=lambda i: rows[i][0])
        for k, i in enumerate(order[:-1]):
            following = rows[order[k + 1]][0]
            rows[i][1] = following if recorder else min(rows[i][1], following)
        result = []
        label = lambda f: timecode(f * frame_duration, frame_duration, drop_frame)
        for i in order:
            at, end, camera, clips, angle_picture = rows[i]
            if end <= at:
                continue
            for low, high, media, picture in sorted(clips, key=lambda c: c[0]):
                if high <= at or low >= end:
                    continue
                if low > at:
                    result.append((i + 1, label(at), camera, "", False))
                result.append((i + 1, label(max(at, low)), camera, media or "",
                               media is not None and picture and angle_picture))
                at = min(end, high)
                if at == end:
                    break
            if at < end:
                result.append((i + 1, label(at), camera, "", False))
        return result


def seconds_text(time):
    return "%ds" % time.numerator if time.denominator == 1 else "%d/%ds" % (time.numerator, time.denominator)


def print_cuts(path, number):
    """Prints the cut list of candidate `number` (from 1); returns the exit status."""
    try:
        document = Document(load_document(path))
        found = document.candidates()
        if not found:
            raise Unreadable("no timeline with mc-clips")
    except Unreadable as failure:
        print("unreadable")
        print("checker: %s" % failure, file=sys.stderr)
        return 0
    if not 1 <= number <= len(found):
        print("checker: there is no timeline %d, only %d" % (number, len(found)), file=sys.stderr)
        return 2
    kind, name, sequence, cuts, length = found[number - 1]
    print('timeline %d of %d: %s "%s", %d cuts, %s' % (number, len(found), kind, name, len(cuts),
                                                        seconds_text(length)))
    try:
        listed = document.keyed(sequence, cuts)
    except Unreadable as failure:
        print("unreadable")
        print("checker: %s" % failure, file=sys.stderr)
        return 0
    for tc, camera in listed:
        print("%s %d" % (tc, camera))
    return 0


def print_parts(path, number):
    """Prints "CUT TIMECODE CAMERA FILE|- picture|-" for every part the exports list of candidate
    `number` (from 1); returns the exit status."""
    try:
        document = Document(load_document(path))
        found = document.candidates()
        _, _, sequence, cuts, _ = found[number - 1]
        parts = document.parts(sequence, cuts)
    except (Unreadable, IndexError) as failure:
        print("unreadable")
        print("checker: %s" % failure, file=sys.stderr)
        return 0
    for cut, tc, camera, media, picture in parts:
        print("%d %s %d %s %s" % (cut, tc, camera, media or "-", "picture" if picture else "-"))
    return 0


# --- what the run left -------------------------------------------------------------------------

def record_events(path):
    """(kind, rest) for every line of the rehearsal editor's record file."""
    events = []
    if not os.path.exists(path):
        return events
    with open(path, encoding="utf-8") as record:
        for line in record:
            parts = line.rstrip("\n").split(" ", 2)
            if len(parts) >= 2:
                events.append((parts[1], parts[2] if len(parts) > 2 else ""))
    return events


def received_input(events, drop_escape):
    """The key and click lines. A release of a key that was never pressed in the editor is the end
    of a keystroke that answered a dialog, which closed on the press: it is no input and dropped."""
    lines = []
    pressed = set()
    for kind, rest in events:
        if kind not in ("key", "click"):
            continue
        if drop_escape and rest.startswith("Escape "):
            continue
        if kind == "key":
            keysym, action = rest.split(" ")[:2]
            if action == "down":
                pressed.add(keysym)
            elif keysym in pressed:
                pressed.discard(keysym)
            else:
                continue
        lines.append(kind + " " + rest)
    return lines


def windows_seen(path, chooser):
    """Titles of the program's windows in the order they appeared, one per window. The folder
    chooser shown again right after itself (the harness retyped a path the program did not take
    as a folder) counts once."""
    titles = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as seen:
            for line in seen:
                window, _, title = line.rstrip("\n").partition(" ")
                if not (title == chooser and titles and titles[-1] == chooser):
                    titles.append(title)
    return titles


def catalogue_texts(directory, key, language=None):
    texts = []
    for name in ((language + ".xml",) if language else ()) + ("default.xml", "en.xml"):
        path = os.path.join(directory, name)
        if not os.path.exists(path):
            continue
        for entry in ET.parse(path).getroot().iter("entry"):
            if entry.get("value") == key and entry.text is not None:
                texts.append(entry.text)
    return texts or [key]


def catalogue_text(directory, key, language=None):
    return catalogue_texts(directory, key, language)[0]


def transfer_logs(workdir):
    return sorted(glob.glob(os.path.join(workdir, "fcpxml_mc_cut_transfer_log_*.txt")))


# The folder with the program's catalogue (_translations) and console (console.txt).
PROGRAM_DIR = "."
# The Wine prefix whose drive C the program sees, when it shows Windows paths.
WINE_PREFIX = None


def catalogue_dir():
    return os.path.join(PROGRAM_DIR, "_translations")


def shown_path(path):
    """A path as the program shows it: as is, or under Wine as the Windows path of the same file."""
    if WINE_PREFIX is None:
        return path
    drive_c = os.path.join(WINE_PREFIX, "drive_c")
    if os.path.commonpath([path, drive_c]) == drive_c:
        return "C:" + path[len(drive_c):].replace("/", "\\")
    return "Z:" + path.replace("/", "\\")


def console():
    path = os.path.join(PROGRAM_DIR, "console.txt")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as text:
        return text.read().splitlines()


def check_log(folder, timecodes, newline="\n"):
    """The one final log in `folder` lists `timecodes`; returns its path."""
    logs = transfer_logs(folder)
    if not check(len(logs) == 1, "one transfer log in %s, found %r" % (folder, logs)):
        return None
    check_log_file(logs[0], timecodes, newline)
    return logs[0]


def check_log_file(path, timecodes, newline="\n", continued=None):
    """The log `path` lists `timecodes`; its header says the run continued from `continued`
    ((cut number, timecode)) when given, and nothing of the kind otherwise."""
    with open(path, "rb") as log:
        content = log.read().decode("utf-8")
    headers = [h.replace("%s", str(len(timecodes)), 1)
               for h in catalogue_texts(catalogue_dir(),
                                        "App did send the following list of timecodes (count: %s) to EDIUS:")]
    if continued is not None:
        headers = [header + "\n" + positional(note, [str(continued[0]), continued[1]])
                   for header in headers
                   for note in catalogue_texts(catalogue_dir(),
                                               "This run continued a stopped transfer from cut %s (%s).")]
    bodies = [(header + "\n\n" + "\n".join(timecodes)).replace("\n", newline) for header in headers]
    check(content in bodies, "log %s reads %r, expected one of %r" % (os.path.basename(path), content, bodies))
    check(re.fullmatch(r"fcpxml_mc_cut_transfer_log_\d+\.txt", os.path.basename(path)) is not None,
          "log name " + os.path.basename(path))


def positional(template, values):
    """A catalogue text with its %s fields filled in order."""
    for value in values:
        template = template.replace("%s", value, 1)
    return template


RESUME_RECORD = "fcpxml_mc_cut_transfer_resume.txt"


def fnv1a(data):
    value = 0xcbf29ce484222325
    for byte in data:
        value = ((value ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return value


def check_resume_record(folder, fixture, sent, finished):
    """The resume record in `folder` names the fixture's file (its name, size and FNV-1a hash), its
    first timeline and how many cuts it has, says `sent` of them reached the editor, with no shift,
    and whether the transfer `finished`; its run is counted from 1, and after the final log it names
    no in-progress log. It is the program's own file, UTF-8 with "\\n" line ends on every platform,
    so that the next run reads back the path it wrote."""
    path = os.path.join(folder, RESUME_RECORD)
    if not check(os.path.isfile(path), "a resume record %s" % path):
        return
    with open(path, "rb") as record:
        content = record.read().decode("utf-8")
    check("\r" not in content, "the resume record's lines end with \\n alone")
    lines = content.split("\n")
    check(lines[0] == "fcpxml_mc_cut_transfer resume 3" and lines[-1] == "",
          "the resume record's first line %r, and its last ends" % lines[0])
    values = dict(line.partition(" ")[::2] for line in lines[1:-1])
    source = fixture_file(fixture)
    with open(source, "rb") as data:
        content = data.read()
    _, found = fixture_timelines(fixture)
    expected = {"size": str(len(content)), "hash": "%016x" % fnv1a(content), "timeline": found[0][1],
                "cuts": str(len(found[0][3])), "sent": str(sent), "shift": "0", "finished": "1" if finished else "0",
                "log": ""}
    got = {name: values.get(name) for name in expected}
    check(re.fullmatch(r"[1-9][0-9]*", values.get("run", "")) is not None,
          "the resume record's run %r, a count from 1" % values.get("run"))
    check(got == expected, "the resume record holds %r, expected %r" % (got, expected))
    check(values.get("file", "").replace("\\", "/").endswith("/" + os.path.basename(source)),
          "the resume record names the file %r, expected one ending in %s" % (values.get("file"), source))
    check(sorted(values) == sorted(list(expected) + ["file", "run", "stopped"]),
          "the resume record's fields %r" % sorted(values))
    # When the run ended, in UTC: this very run, so within the last hour.
    stopped = values.get("stopped", "")
    try:
        moment = datetime.datetime.strptime(stopped, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
        age = (datetime.datetime.now(datetime.timezone.utc) - moment).total_seconds()
    except ValueError:
        age = None
    check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", stopped) is not None and age is not None and
          -60 <= age <= 3600, "the resume record's stop time %r, expected this run's, in UTC" % stopped)


def check_heading(text, key, counts, place):
    """The finish dialog's heading: the catalogue text `key` with `counts`, then the line `place`
    (None: no such line)."""
    text = text.strip()
    expected = [positional(template, [str(count) for count in counts]) for template in catalogue_texts(
        catalogue_dir(), key)]
    if place is not None:
        expected = [first + "\n" + line for first in expected for line in place]
    # GTK shows the heading and the body as one label, a blank line between; the Win32 reader gives
    # one line per control.
    check(any(text == head or text.startswith(head + "\n") for head in expected),
          "the finish dialog's heading reads %r, expected one of %r" % (text.partition("\n\n")[0], expected))


# The folder chooser's title when the platform's chooser shows a title of its own instead of the
# program's (Wine's folder chooser does).
CHOOSER_TITLE = None


def chooser_title():
    return CHOOSER_TITLE or catalogue_text(catalogue_dir(), "Choose folder contain FCPXML")


def program_version():
    """The version of project() in the top CMakeLists.txt, the one place that holds it."""
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")
    with open(top, encoding="utf-8") as cmake:
        found = re.search(r"^project\([^)]*\bVERSION\s+([0-9.]+)", cmake.read(), re.MULTILINE)
    if not found:
        sys.exit("checker: no project(... VERSION ...) in " + top)
    return found.group(1)


def welcome_title():
    return "Welcome - v" + program_version()


# --- scenarios ---------------------------------------------------------------------------------

def check_transfer(args):
    cuts = fixture_cuts(args.fixture, args.timeline)
    timelines = len(fixture_timelines(args.fixture)[1])
    events = record_events(args.record)
    received = received_input(events, drop_escape=args.escape)
    control = "Button2" if args.mode == "single" else "CtsGuiClass.Halview"
    log_dir = {"workdir": args.workdir, "documents": args.documents, "none": None}[args.log_in]
    status = 6 if log_dir is None else 0
    check(args.status == status, "exit status %d, expected %d" % (args.status, status))
    check(received[:1] == ["click " + control], "first input %r, expected a click on %s" % (received[:1], control))
    keys = received[1:]

    sent = cuts
    if args.escape:
        logs = transfer_logs(log_dir)
        count = 0
        if logs:
            with open(logs[0], encoding="utf-8") as log:
                _, _, body = log.read().partition("\n\n")
            count = len(body.split("\n")) if body else 0
        check(1 <= count < len(cuts), "an Esc stop between cuts leaves 1..%d cuts sent, the log lists %d"
              % (len(cuts) - 1, count))
        if args.stopped_after is not None:
            check(count == args.stopped_after, "the Esc came in cut %d, so the transfer stops after it, but "
                  "the log lists %d cuts" % (args.stopped_after, count))
        sent = cuts[:count]
        if log_dir is not None:
            check_resume_record(log_dir, args.fixture, count, finished=False)
        check(any(kind == "key" and rest == "Escape down ctrl=0" for kind, rest in events),
              "the Escape press reached the editor")
    expected = expected_keys(sent)
    if not check(keys == expected, "key record differs from the fixture's protocol"):
        for index, (got, want) in enumerate(zip(keys + [""] * len(expected), expected + [""] * len(keys))):
            if got != want:
                print("  first difference at key line %d: got %r, expected %r" % (index, got, want))
                break
        print("  got %d key lines, expected %d" % (len(keys), len(expected)))
    if not args.escape:
        made = [tuple(rest.split(" ")) for kind, rest in events if kind == "cut"]
        check(made == [(tc, str(camera)) for tc, camera in cuts],
              "the editor's cuts %r, expected %r" % (made, cuts))
    log = None
    if log_dir is not None:
        log = check_log(log_dir, [tc for tc, _ in sent], "\r\n" if args.crlf else "\n")
        check(in_progress_logs(log_dir) == [], "the final log replaced the one in progress")
    for folder in (args.workdir, args.documents):
        if folder and folder != log_dir:
            check(transfer_logs(folder) + in_progress_logs(folder) == [],
                  "no log in %s: %r" % (folder, transfer_logs(folder) + in_progress_logs(folder)))
    if args.dialog:
        with open(args.dialog, encoding="utf-8") as dialog:
            text = dialog.read()
        check_finish_text(text, len(sent), log, args)
        if args.escape and 0 < len(sent) < len(cuts):
            # An Esc between cuts: nothing of the next cut reached the editor.
            where = [filled(template, {"cut": str(len(sent) + 1), "timecode": cuts[len(sent)][0]})
                     for template in catalogue_texts(catalogue_dir(), "stopped before cut %(cut)s (%(timecode)s)")]
            check_heading(text, "Stopped after %s of %s cuts", (len(sent), len(cuts)), where)
    # Only the X11 rehearsal editor records its focus changes; the Win32 record has none to check.
    check_kept_focus(events)

    lines = console()
    check(("single mode, 6" if args.mode == "single" else "dual mode, 11") in lines,
          "console names the viewer mode")
    titles = windows_seen(args.windows, chooser_title())
    expected_titles = [welcome_title(), chooser_title(), "Please read carefully"]
    if timelines > 1:
        expected_titles.insert(2, catalogue_text(catalogue_dir(), "Choose the timeline"))
    chosen = "timeline_chosen %d of %d: " % (args.timeline, timelines)
    check(any(line.startswith(chosen) for line in lines), "console names the timeline chosen, %r" % chosen)
    if args.layout:
        check_layout_rows(lines, args.layout)
    if args.escape:
        expected_titles += ["Stopped", "Stopped"]  # "You click ESC, exit now." and then the finish dialog
        check("### USER EXIT" in lines, "console shows ### USER EXIT")
        check("self.stopp True" in lines, "the loop saw the stop flag")
    else:
        expected_titles.append("Finished")
    check(titles == expected_titles, "windows shown %r, expected %r" % (titles, expected_titles))
    check(not os.path.exists(args.opened), "nothing opened, but xdg-open got: %r"
          % (open(args.opened).read() if os.path.exists(args.opened) else ""))


EDL_EVENT = re.compile(r"^(\d{3})  (.{8}) (.{4})  (.{4}) (.{3}) "
                       r"(\d\d:\d\d:\d\d[:;]\d\d) (\d\d:\d\d:\d\d[:;]\d\d) "
                       r"(\d\d:\d\d:\d\d[:;]\d\d) (\d\d:\d\d:\d\d[:;]\d\d)$")


def read_edl(path):
    """A CMX 3600 reader of its own: the title, the FCM and (record in, reel, channel, clip name,
    source in, source out, record out) per event, every event line checked against the documented
    columns."""
    with open(path, encoding="utf-8") as edl:
        lines = edl.read().split("\n")
    check(lines[0].startswith("TITLE: ") and len(lines[0]) <= 77, "EDL title line %r" % lines[0])
    fcm = lines[1]
    events = []
    for line in lines[2:]:
        if not line or line.startswith("*"):
            if line.startswith("* FROM CLIP NAME: ") and events:
                events[-1][3] = line[len("* FROM CLIP NAME: "):]
            continue
        match = EDL_EVENT.match(line)
        if not check(match is not None, "EDL event line off the CMX 3600 columns: %r" % line):
            continue
        number, reel, channel, transition = match.group(1), match.group(2).rstrip(), match.group(3).rstrip(), \
            match.group(4).rstrip()
        check(int(number) == len(events) + 1 and 1 <= int(number) <= 999, "EDL event number %s" % number)
        check(re.fullmatch(r"[A-Z0-9]{1,8}", reel) is not None, "EDL reel %r" % reel)
        check(transition == "C", "EDL transition %r" % transition)
        events.append([match.group(8), reel, channel, None, match.group(6), match.group(7), match.group(9)])
    return lines[0][len("TITLE: "):], fcm, events


def label(tc, drop_frame):
    return tc[:8] + ";" + tc[9:] if drop_frame else tc


def label_frame(tc, rate, drop_frame):
    """The frame index of a label HH:MM:SS:FF (";" before drop-frame frames) at a nominal rate."""
    hours, minutes, seconds, frames = (int(part) for part in re.split("[:;]", tc))
    check(minutes < 60 and seconds < 60 and frames < rate, "timecode %s at %d frames a second" % (tc, rate))
    frame = ((hours * 60 + minutes) * 60 + seconds) * rate + frames
    if drop_frame:
        total = hours * 60 + minutes
        frame -= rate // 15 * (total - total // 10)
    return frame


GUARDED = re.compile(r"'[=+\-@\t\r]")


def csv_text(field):
    """A CSV field as the name it stands for: a spreadsheet formula's first character is guarded by
    a leading "'"."""
    return field[1:] if GUARDED.match(field) else field


def media_file(src, folder):
    """The local path of an asset's src: a file URL decoded, a relative reference joined to the
    FCPXML file's folder."""
    from urllib.parse import unquote
    if src.lower().startswith("file://localhost/"):
        return unquote(src[len("file://localhost"):])
    if src.lower().startswith("file:///"):
        return unquote(src[len("file://"):])
    if src.lower().startswith("file:"):
        src = src[len("file:"):]
    if re.match(r"^[A-Za-z][A-Za-z0-9+.-]+:", src) or src.startswith("/"):
        return unquote(src)
    return os.path.normpath(os.path.join(folder, unquote(src)))


def expected_channels(document, sequence):
    """The channel of each cut's event: AA/V where its mc-source gives the picture's own angle's
    sound, V otherwise."""
    cuts = document.flatten(sequence)
    ids = {angle.get("name"): angle.get("angleID") for angle in document.root.iter("mc-angle")}
    recorder = all(clip.get("name") in ids for _, _, clip in cuts)
    channels = []
    for _, _, clip in cuts:
        sources = clip.findall("mc-source")
        video = next((source.get("angleID") for source in sources
                      if source.get("srcEnable", "all") in ("video", "all")), None)
        audio = next((source.get("angleID") for source in sources
                      if source.get("angleID") is not None and source.get("srcEnable", "all") in ("audio", "all")),
                     None)
        picture = ids[clip.get("name")] if recorder else video
        channels.append("AA/V" if audio is not None and audio == picture else "V")
    return channels


def check_exports(args):
    """The four files beside the log read back: the edit list, the CSV, the layout file and the cut
    file all give the fixture's cuts part by part (timecodes, cameras and clip files, in time order),
    its cameras and its frame count mode; with --layout-seen, the same files written from the prompt
    before the keying."""
    cuts = fixture_cuts(args.fixture)
    document, found = fixture_timelines(args.fixture)
    root = document.root
    _, _, sequence, flat, _ = found[0]
    parts = document.parts(sequence, flat)
    drop_frame = sequence.get("tcFormat") == "DF"
    expected = [(label(tc, drop_frame), camera) for _, tc, camera, _, _ in parts]
    folder = args.workdir
    names = sorted(os.listdir(folder))
    seen = None
    if args.layout_seen:
        # What "Write layout file" in the prompt wrote, before the keying started.
        with open(args.layout_seen, encoding="utf-8") as listing:
            seen = listing.read().split("\n")
        check("cuts 0" in seen, "the editor had made no cut when the layout file was there: %r" % seen[-2:])
        names = [n for n in names if n not in seen]
        check_layout_written(args, [n for n in seen if n.startswith("fcpxml_mc_cut_transfer_")], folder, root,
                             sequence, cuts)
    edls = [n for n in names if re.fullmatch(r"fcpxml_mc_cut_transfer_\d+\.edl", n)]
    layouts = [n for n in names if re.fullmatch(r"fcpxml_mc_cut_transfer_\d+_layout\.xml", n)]
    switched_cuts = [n for n in names if re.fullmatch(r"fcpxml_mc_cut_transfer_\d+_cut\.xml", n)]
    tables = [n for n in names if re.fullmatch(r"fcpxml_mc_cut_transfer_\d+_cuts\.csv", n)]
    if not check(len(edls) == len(layouts) == len(switched_cuts) == len(tables) == 1,
                 "one of each export in %s: %r" % (folder, names)):
        return
    seconds = edls[0][len("fcpxml_mc_cut_transfer_"):-len(".edl")]
    check(all(n[0].startswith("fcpxml_mc_cut_transfer_" + seconds + "_") for n in (layouts, switched_cuts, tables)),
          "the exports share one second")
    print("exports: %s" % ", ".join(os.path.join(folder, n) for n in (edls[0], layouts[0], switched_cuts[0],
                                                                        tables[0])))

    with open(os.path.join(folder, tables[0]), newline="", encoding="utf-8") as table:
        rows = [[csv_text(field) for field in row] for row in csv.reader(table)]
    check(rows[:1] == [["Number", "Timecode", "Camera", "Angle", "Clip file", "Source timecode", "Segment"]],
          "CSV header %r" % rows[:1])
    got = [(row[1], int(row[2])) for row in rows[1:]]
    check(got == expected, "CSV parts %r, expected %r" % (got, expected))
    check([row[0] for row in rows[1:]] == [str(number) for number, _, _, _, _ in parts],
          "CSV numbers %r, the parts' cuts %r" % ([row[0] for row in rows[1:]], [p[0] for p in parts]))
    files = [os.path.basename(row[4].replace("\\", "/")) for row in rows[1:]]
    check(files == [media for _, _, _, media, _ in parts], "CSV clip files %r, expected %r"
          % (files, [media for _, _, _, media, _ in parts]))

    title, fcm, events = read_edl(os.path.join(folder, edls[0]))
    check(fcm == ("FCM: DROP FRAME" if drop_frame else "FCM: NON-DROP FRAME"), "EDL %r, drop frame %s"
          % (fcm, drop_frame))
    check([e[0] for e in events] == [tc for tc, _ in expected], "EDL record-in %r, expected %r"
          % ([e[0] for e in events], [tc for tc, _ in expected]))
    # The reel map: one reel per clip file, and each part's reel the clip its camera shows.
    clip_of = {(row[1], int(row[2])): os.path.basename(row[4].replace("\\", "/")) for row in rows[1:]}
    reels = {}
    for event, cut in zip(events, expected):
        if event[1] == "BL":
            check(clip_of.get(cut) == "", "black reel for %r, whose clip is %r" % (cut, clip_of.get(cut)))
            continue
        check(event[3] == clip_of.get(cut), "EDL clip %r for %r, the CSV says %r" % (event[3], cut, clip_of.get(cut)))
        check(reels.setdefault(event[1], event[3]) == event[3], "reel %s names two clips" % event[1])
    check(len(set(reels.values())) == len(reels), "one reel per clip: %r" % reels)
    # One clock for the list: every source timecode a label of the list's rate, each event's source
    # as long as its record.
    frame_duration = rational(next(f for f in root.findall("resources/format")
                                   if f.get("id") == sequence.get("format")).get("frameDuration"))
    rate = math.ceil(1 / frame_duration)
    for event in events:
        source = label_frame(event[5], rate, drop_frame) - label_frame(event[4], rate, drop_frame)
        record = label_frame(event[6], rate, drop_frame) - label_frame(event[0], rate, drop_frame)
        check(source == record, "EDL event at %s: source length %d, record length %d" % (event[0], source, record))
    # Sound with the picture where the cut's source enables its own angle's.
    channel_at = dict(zip([tc for tc, _ in expected], expected_channels(Document(root), sequence)))
    got_channels = [(event[0], event[2]) for event in events if event[1] != "BL" and event[0] in channel_at]
    want_channels = [(event[0], channel_at[event[0]]) for event in events
                     if event[1] != "BL" and event[0] in channel_at]
    check(got_channels == want_channels, "EDL channels %r, expected %r" % (got_channels, want_channels))
    # Full paths: every clip file is the asset's src, a relative one resolved beside the FCPXML file.
    fixture_folder = os.path.dirname(fixture_file(args.fixture))
    paths = {}
    for asset in root.findall("resources/asset"):
        rep = asset.find("media-rep")
        src = asset.get("src") or (rep.get("src") if rep is not None else None)
        if src is not None:
            path = media_file(src, fixture_folder)
            paths[os.path.basename(path)] = path
    for row in rows[1:]:
        if row[4]:
            check(os.path.isabs(row[4]) and row[4] == paths.get(os.path.basename(row[4])),
                  "CSV clip file %r, the fixture's asset is %r" % (row[4], paths.get(os.path.basename(row[4]))))

    layout_path = os.path.join(folder, layouts[0])
    cut_path = os.path.join(folder, switched_cuts[0])
    check_layout_file(layout_path, root, sequence, cuts)
    check_cut_file(cut_path, events)
    # Every pathurl on the local host, naming the file the CSV names.
    from urllib.parse import unquote
    urls = [url.text or "" for path in (layout_path, cut_path) for url in ET.parse(path).getroot().iter("pathurl")]
    check(all(url.startswith("file://localhost/") for url in urls), "pathurls %r" % urls)
    check({row[4] for row in rows[1:] if row[4]} <= {unquote(url[len("file://localhost"):]) for url in urls},
          "the CSV's clip files %r are the XML's %r" % (sorted({row[4] for row in rows[1:]}), urls))
    switched = ET.parse(cut_path).getroot().findall("sequence/media/video/track/clipitem")
    with_picture = [part for part in parts if part[4]]
    check(len(switched) == len(with_picture), "the cut file holds %d parts, expected %d"
          % (len(switched), len(with_picture)))

    events_seen = record_events(args.record)
    received = received_input(events_seen, drop_escape=False)
    if args.export_only:
        check(args.status == 0, "exit status %d, expected 0" % args.status)
        check(received == [], "the editor received nothing, it got %r" % received[:5])
        check(transfer_logs(folder) == [], "no transfer log after Export only")
        titles = windows_seen(args.windows, chooser_title())
        check(titles == [welcome_title(), chooser_title(), "Please read carefully", "Finished"],
              "windows shown %r" % titles)
    else:
        check(args.status == 0, "exit status %d, expected 0" % args.status)
        made = [tuple(rest.split(" ")) for kind, rest in events_seen if kind == "cut"]
        check(made == [(tc, str(camera)) for tc, camera in cuts], "the editor's cuts %r" % made)
        logs = transfer_logs(folder)
        check(len(logs) == 1 and os.path.basename(logs[0])[len("fcpxml_mc_cut_transfer_log_"):-4] == seconds,
              "one log, of the exports' second %s: %r" % (seconds, logs))
        if args.dialog:
            with open(args.dialog, encoding="utf-8") as dialog:
                line = dialog.read().strip().rpartition("\n\n")[2]
            check_exports_line(line, folder, [edls[0], layouts[0], switched_cuts[0], tables[0]])
def check_layout_file(path, root, sequence, cuts):
    """The layout file: one sequence at the fixture's rate, drop-frame flag, frame size and start
    timecode, one video track per camera and no more, each track enabled and unlocked, clip items
    in order."""
    seq_list = ET.parse(path).getroot().findall("sequence")
    if not check(len(seq_list) == 1, "%s holds one sequence, not %d" % (path, len(seq_list))):
        return
    seq = seq_list[0]
    form = next(f for f in root.findall("resources/format") if f.get("id") == sequence.get("format"))
    frame = rational(form.get("frameDuration"))
    drop_frame = sequence.get("tcFormat") == "DF"
    check(seq.findtext("rate/ntsc") == ("TRUE" if frame.numerator == 1001 else "FALSE"), "sequence NTSC flag")
    check(seq.findtext("timecode/displayformat") == ("DF" if drop_frame else "NDF"), "sequence display format")
    start = label(timecode(rational(sequence.get("tcStart", "0s")), frame, drop_frame), drop_frame)
    check(seq.findtext("timecode/string") == start, "sequence timecode %r, expected %r"
          % (seq.findtext("timecode/string"), start))
    sample = seq.find("media/video/format/samplecharacteristics")
    check(sample is not None and sample.findtext("width") == form.get("width") and
          sample.findtext("height") == form.get("height"), "the format's frame size")
    angles = max(len(m.findall("mc-angle")) for m in root.iter("multicam"))
    cameras = max([angles] + [camera for _, camera in cuts])
    tracks = seq.findall("media/video/track")
    check(len(tracks) == cameras, "%d video tracks for %d cameras" % (len(tracks), cameras))
    for kind in ("video", "audio"):
        for number, track in enumerate(seq.findall("media/%s/track" % kind), start=1):
            check(track.findtext("enabled") == "TRUE" and track.findtext("locked") == "FALSE",
                  "%s track %d enabled and unlocked" % (kind, number))
            ends = 0
            for item in track.findall("clipitem"):
                check(ends <= int(item.findtext("start")) < int(item.findtext("end")),
                      "%s track %d clips in order" % (kind, number))
                check(item.findtext("duration") is not None, "%s track %d clip duration" % (kind, number))
                ends = int(item.findtext("end"))


def check_cut_file(path, events):
    """The cut file: one video track, one clip item per edit list event with a picture, at its record
    timecodes."""
    seq = ET.parse(path).getroot().find("sequence")
    tracks = seq.findall("media/video/track")
    if not check(len(tracks) == 1, "the cut file has one video track, not %d" % len(tracks)):
        return
    with_picture = [e for e in events if e[1] != "BL" and "V" in e[2]]
    items = tracks[0].findall("clipitem")
    check(len(items) == len(with_picture), "the cut file holds %d cuts, the edit list %d"
          % (len(items), len(with_picture)))


def check_layout_written(args, seen, folder, root, sequence, cuts):
    """The prompt's "Write layout file" left the four exports of one second before the keying, the
    console names them, and the layout file holds the camera tracks."""
    layouts = [n for n in seen if n.endswith("_layout.xml")]
    if not check(len(layouts) == 1, "one layout file written from the prompt: %r" % seen):
        return
    stem = layouts[0][:-len("_layout.xml")]
    check(sorted(seen) == sorted([stem + ".edl", stem + "_cut.xml", stem + "_cuts.csv", layouts[0]]),
          "the prompt wrote the edit list, the layout, the cut and the CSV: %r" % seen)
    lines = console()
    check("exported " + os.path.join(folder, layouts[0]) in lines, "the console names the layout file written")
    check_layout_file(os.path.join(folder, layouts[0]), root, sequence, cuts)
    print("layout written from the prompt: %s" % os.path.join(folder, layouts[0]))


def check_layout_rows(lines, path):
    """The console shows the prompt's layout rows of `path`, one a line, together and in order, after
    the prompt's summary and before its answer."""
    with open(path, encoding="utf-8") as listed:
        rows = listed.read().splitlines()
    found = next((index for index in range(len(lines)) if lines[index:index + len(rows)] == rows), None)
    if not check(found is not None, "the console shows the %d layout rows of %s" % (len(rows), path)):
        near = [line for line in lines if " | " in line]
        print("  rows on the console: %r" % near)
        return
    answer = next((index for index, line in enumerate(lines) if line.startswith("ret ")), None)
    check(answer is not None and found < answer, "the layout rows come before the prompt's answer")
    summary = catalogue_text(catalogue_dir(), "TIMELINE_DETAILS").split("%(")[0]
    check(any(line.startswith(summary) for line in lines[:found]),
          "the prompt's summary %r comes before the rows" % summary)


def filled(template, values):
    """A catalogue text with its %(name)s fields filled from `values`; fields without a value stay."""
    return re.sub(r"%\((\w+)\)s", lambda field: values.get(field.group(1)) or field.group(0), template)


def template_pattern(template, values):
    """A regular expression for a catalogue text with %(name)s fields: the given values literally,
    the others as named groups; whitespace runs match any whitespace run."""
    pattern = ""
    for piece in re.split(r"(%\(\w+\)s)", template):
        field = re.fullmatch(r"%\((\w+)\)s", piece)
        if not field:
            pattern += r"\s+".join(re.escape(word) for word in re.split(r"\s+", piece))
        elif values.get(field.group(1)) is None:
            pattern += "(?P<%s>.+?)" % field.group(1)
        else:
            pattern += re.escape(values[field.group(1)])
    return pattern


def check_finish_text(text, count, log, args):
    """The finish dialog says how many timecodes went out and where the log is, and why it is in
    the documents folder; without a log, the count and why none could be written."""

    def texts(key):
        return sorted(set(catalogue_texts(catalogue_dir(), key)))

    # The heading first: how many of the timeline's cuts reached the editor, and the line saying
    # where a stop was. GTK shows the whole message as one label, a blank line after the heading;
    # the Win32 reader gives one line per control, so the heading's own control ends with a line
    # break, and the blank line is there only after a place line.
    headings = texts("%s of %s cuts") + texts("Stopped after %s of %s cuts")
    places = texts("stopped before cut %(cut)s (%(timecode)s)") + texts("stopped in cut %(cut)s (%(timecode)s)")
    # A stop that a later run can continue says so on the line after the place.
    onwards = texts("Run this tool again on the same file to continue from cut %s.")
    head = re.match(r"(?:%s)(?:\n(?:%s))?(?:\n(?:%s))?\n\n?" % (
        "|".join(r"\d+".join(re.escape(part) for part in template.split("%s")) for template in headings),
        "|".join("".join(r"[^\n]+" if re.fullmatch(r"%\(\w+\)s", piece) else re.escape(piece)
                         for piece in re.split(r"(%\(\w+\)s)", place)) for place in places),
        "|".join(r"\d+".join(re.escape(part) for part in template.split("%s")) for template in onwards)),
        text.strip())
    if not check(head is not None, "the finish dialog's heading reads %r, expected one of %r, a stop's place "
                 "line after it" % (text.strip().partition("\n")[0], headings)):
        return
    text = text.strip()[head.end():]
    values = {"count": str(count)}
    if log is not None:
        values["path"] = shown_path(log)
        expected = texts("FINISHED_MSG") + texts("STOPPED_LOG_MSG")
        if args.log_in == "documents":
            expected = [finished + "\n\n" + moved for finished in expected for moved in texts("LOG_IN_DOCUMENTS_MSG")]
        why = args.workdir
    else:
        expected = texts("NO_LOG_MSG")
        why = args.documents or args.workdir
    text, _, line = text.strip().rpartition("\n\n")
    check_exports_line(line, None if log is None else os.path.dirname(log))
    text = text.strip()
    found = next((match for match in (re.fullmatch(template_pattern(template, values), text, re.S)
                                      for template in expected) if match), None)
    if not check(found is not None, "the finish dialog reads %r, expected %r"
                 % (text, [filled(template, values) for template in expected])):
        return
    if "reason" in found.groupdict():
        check(shown_path(why) in found.group("reason"),
              "the reason %r names the folder that failed, %s" % (found.group("reason"), shown_path(why)))


def check_exports_line(line, folder, names=None):
    """The finish dialog's last line after a keying: the exports' folder (`folder`, beside the log)
    and files (`names` when given), or, with `folder` None, why none could be written."""
    if folder is not None:
        values = {"folder": shown_path(folder)}
        if names is not None:
            values["files"] = ", ".join(names)
        templates = catalogue_texts(catalogue_dir(), "KEYED_EXPORTS_MSG")
    else:
        values = {}
        templates = (catalogue_texts(catalogue_dir(), "KEYED_NO_EXPORT_MSG") +
                     catalogue_texts(catalogue_dir(), "KEYED_EXPORT_REFUSED_MSG"))
    check(any(re.fullmatch(template_pattern(template, values), line.strip(), re.S) for template in templates),
          "the finish dialog's exports line reads %r, expected %r"
          % (line, [filled(template, values) for template in templates]))


def check_kept_focus(events):
    """The editor's window did not lose the keyboard focus between the first key and the last. A
    release before any press is the end of a keystroke that answered a dialog, no input."""
    keys = [index for index, (kind, _) in enumerate(events) if kind == "key"]
    pressed = [index for index in keys if " down " in events[index][1]]
    if pressed:
        lost = [index for index in range(pressed[0], keys[-1]) if events[index] == ("focus", "out")]
        check(not lost, "the editor lost the focus %d times while the keys went out" % len(lost))


def in_progress_logs(workdir):
    return sorted(glob.glob(os.path.join(workdir, "fcpxml_mc_cut_transfer_in_progress_*.txt")))


def check_resumed(args):
    """The run after one that stopped after --stopped-after cuts continued where that one stopped."""
    cuts = fixture_cuts(args.fixture)
    first = args.stopped_after
    check(1 <= first < len(cuts), "the first run stopped after %d of %d cuts, which leaves something to "
          "continue" % (first, len(cuts)))
    rest = cuts[first:]
    events = record_events(args.record)
    received = received_input(events, drop_escape=False)
    check(args.status == 0, "exit status %d, expected 0" % args.status)
    check(received[:1] == ["click Button2"], "first input %r, expected a click on Button2" % received[:1])
    keys, expected = received[1:], expected_keys(rest)
    if not check(keys == expected, "key record differs from the protocol for cuts %d..%d" % (first + 1, len(cuts))):
        index = next((i for i, (got, want) in enumerate(zip(keys, expected)) if got != want),
                     min(len(keys), len(expected)))
        print("  first difference at key line %d: got %r, expected %r"
              % (index, keys[index:index + 1], expected[index:index + 1]))
        print("  got %d key lines, expected %d" % (len(keys), len(expected)))
    made = [tuple(rest.split(" ")) for kind, rest in events if kind == "cut"]
    check(made == [(tc, str(camera)) for tc, camera in rest],
          "the editor's cuts in the second run %r, expected cuts %d..%d %r" % (made, first + 1, len(cuts), rest))
    check_kept_focus(events)

    # Both runs' logs: the first one's names the cuts it sent, the second one's the rest.
    logs = transfer_logs(args.workdir)
    log = None
    if check(len(logs) == 2, "the two runs' logs in %s, found %r" % (args.workdir, logs)):
        newline = "\r\n" if args.crlf else "\n"
        check_log_file(logs[0], [tc for tc, _ in cuts[:first]], newline)
        log = logs[1]
        check_log_file(log, [tc for tc, _ in rest], newline, continued=(first + 1, rest[0][0]))
    check(in_progress_logs(args.workdir) == [], "the final log replaced the one in progress")
    check_resume_record(args.workdir, args.fixture, len(cuts), finished=True)
    with open(args.dialog, encoding="utf-8") as dialog:
        text = dialog.read()
    check_heading(text, "%s of %s cuts", (len(cuts), len(cuts)), None)
    if log is not None:
        check_finish_text(text, len(rest), log, args)

    titles = windows_seen(args.windows, chooser_title())
    expected_titles = [welcome_title(), chooser_title(), "Please read carefully", "Finished"]
    check(titles == expected_titles, "windows shown %r, expected %r" % (titles, expected_titles))
    check(not os.path.exists(args.opened), "nothing opened, but xdg-open got: %r"
          % (open(args.opened).read() if os.path.exists(args.opened) else ""))


def check_killed(args):
    """A run killed mid-transfer leaves the log in progress naming exactly the cuts that reached
    the editor."""
    check(args.status == 137, "exit status %d, expected 137 (killed)" % args.status)
    events = record_events(args.record)
    made = [rest.split(" ")[0] for kind, rest in events if kind == "cut"]
    check(1 <= len(made) < len(fixture_cuts(args.fixture, args.timeline)),
          "the kill came mid-transfer: the editor made %d cuts" % len(made))
    check(transfer_logs(args.workdir) == [], "no final log: %r" % transfer_logs(args.workdir))
    logs = in_progress_logs(args.workdir)
    if not check(len(logs) == 1, "one log in progress in the working directory, found %r" % logs):
        return
    with open(logs[0], "rb") as log:
        content = log.read().decode("utf-8")
    if args.crlf:
        check(content.count("\n") == content.count("\r\n"), "every line of the log in progress ends with CR LF")
        content = content.replace("\r\n", "\n")
    header, _, body = content.partition("\n\n")
    headers = catalogue_texts(catalogue_dir(), "Transfer in progress. These timecodes have reached EDIUS:")
    check(header in headers, "the log in progress starts with %r, expected one of %r" % (header, headers))
    listed = body.split("\n")
    check(listed[-1:] == [""], "every timecode in the log in progress ends its line")
    check(listed[:-1] == made, "the log in progress lists %r, the editor made %r" % (listed[:-1], made))


def check_refused(args):
    events = record_events(args.record)
    check(args.status == args.expect_status, "exit status %d, expected %d" % (args.status, args.expect_status))
    check(received_input(events, drop_escape=False) == [], "the editor received nothing: %r"
          % received_input(events, drop_escape=False))
    check(transfer_logs(args.workdir) == [], "no transfer log")
    message = catalogue_texts(catalogue_dir(),
                              "please open EDIUS and prepare the project")
    check(any(m in console() for m in message), "console shows the error text %r" % message)
    titles = windows_seen(args.windows, chooser_title())
    expected = [welcome_title(), chooser_title(), "Please read carefully", "Error"]
    check(titles == expected, "windows shown %r, expected %r" % (titles, expected))


def check_cancelled(args):
    check(args.status == 0, "exit status %d, expected 0" % args.status)
    lines = console()
    check("get source folder" in lines, "the run reached the folder prompt")
    check("parse fcpxml" not in lines, "the run stopped at the folder prompt")
    check(transfer_logs(args.workdir) == [], "no transfer log")
    check(received_input(record_events(args.record), drop_escape=False) == [], "the editor received nothing")
    titles = windows_seen(args.windows, chooser_title())
    expected = [welcome_title(), chooser_title()]
    check(titles == expected, "windows shown %r, expected %r" % (titles, expected))


def check_unusable(args):
    events = record_events(args.record)
    check(args.status == 5, "exit status %d, expected 5" % args.status)
    check(received_input(events, drop_escape=False) == [], "the editor received nothing, not even the click: %r"
          % received_input(events, drop_escape=False))
    check(transfer_logs(args.workdir) == [], "no transfer log")
    lines = console()
    header = catalogue_text(catalogue_dir(), "The multicam file %s cannot be used:")
    before, _, after = header.partition("%s")
    check(any(line.startswith(before) and line.endswith(after) for line in lines),
          "console shows the error box's first line %r" % header)
    check("get _edius_tc" not in lines, "the run stopped before the editor connection")


def check_no_fcpxml(args):
    check(args.status == args.expect_status, "exit status %d, expected %d" % (args.status, args.expect_status))
    check(received_input(record_events(args.record), drop_escape=False) == [], "the editor received nothing")
    check(transfer_logs(args.workdir) == [], "no transfer log")
    lines = console()
    check("parse fcpxml" in lines and "get _edius_tc" not in lines, "the run stopped in the reader")
    texts = catalogue_texts(catalogue_dir(), "No FCPXML file found in %s")
    check(any(line.startswith(text.split("%s")[0]) for text in texts for line in lines),
          "console shows the error text %r" % texts)
    titles = windows_seen(args.windows, chooser_title())
    expected = [welcome_title(), chooser_title(), "Error"]
    check(titles == expected, "windows shown %r, expected %r" % (titles, expected))


def summary(args):
    events = record_events(args.record)
    cuts = [rest.split(" ") for kind, rest in events if kind == "cut"]
    clicks = [rest for kind, rest in events if kind == "click"]
    keys = [rest for kind, rest in events if kind == "key" and " down " in rest]
    print("The rehearsal editor received %d key presses, clicks on %s, and made %d cuts:"
          % (len(keys), ", ".join(clicks) or "nothing", len(cuts)))
    for number, (tc, camera) in enumerate(cuts, start=1):
        print("  %3d  %s  camera %s" % (number, tc, camera))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    text = sub.add_parser("text")
    text.add_argument("catalogue")
    text.add_argument("key")
    text.add_argument("--language", help="the language file to read first (de, fr, ...)")
    sub.add_parser("version")
    sub.add_parser("welcome")
    listing = sub.add_parser("cuts")
    listing.add_argument("--fixture", required=True, help="an FCPXML file")
    listing.add_argument("--timeline", type=int, default=1, help="which candidate, from 1")
    parted = sub.add_parser("parts")
    parted.add_argument("--fixture", required=True, help="an FCPXML file")
    parted.add_argument("--timeline", type=int, default=1, help="which candidate, from 1")
    report = sub.add_parser("summary")
    report.add_argument("record")
    for name in ("transfer", "resumed", "killed", "refused", "cancelled", "unusable", "no-fcpxml", "exports"):
        scenario = sub.add_parser(name)
        scenario.add_argument("--crlf", action="store_true", help="the log's lines end with CR LF")
        scenario.add_argument("--record", required=True)
        scenario.add_argument("--workdir", required=True)
        scenario.add_argument("--install", help="the program's folder (default: the working directory)")
        scenario.add_argument("--status", type=int, required=True)
        if name in ("transfer", "resumed", "killed", "exports"):
            scenario.add_argument("--fixture", required=True)
            scenario.add_argument("--timeline", type=int, default=1, help="the timeline chosen, from 1")
        if name == "exports":
            scenario.add_argument("--export-only", action="store_true")
            scenario.add_argument("--dialog", help="the finish dialog's text after a keying")
            scenario.add_argument("--layout-seen", help="what the prompt's \"Write layout file\" wrote, as "
                                  "zv_write_layout lists it")
        if name != "killed":
            scenario.add_argument("--windows", required=True)
            scenario.add_argument("--chooser-title")
        if name == "transfer":
            scenario.add_argument("--mode", choices=("single", "dual"), required=True)
            scenario.add_argument("--opened", required=True)
            scenario.add_argument("--escape", action="store_true")
            scenario.add_argument("--log-in", choices=("workdir", "documents", "none"), default="workdir")
            scenario.add_argument("--documents")
            scenario.add_argument("--dialog")
            scenario.add_argument("--wine-prefix")
            scenario.add_argument("--layout", help="the prompt's layout rows, one a line")
            scenario.add_argument("--stopped-after", type=int, help="with --escape: the cuts the run must send")
        if name == "resumed":
            scenario.add_argument("--opened", required=True)
            scenario.add_argument("--dialog", required=True)
            scenario.add_argument("--stopped-after", type=int, required=True, help="the cuts the run before sent")
            scenario.add_argument("--wine-prefix")
            scenario.set_defaults(log_in="workdir", documents=None)
        if name in ("refused", "no-fcpxml"):
            scenario.add_argument("--expect-status", type=int, required=True)
    args = parser.parse_args()
    if args.command == "text":
        print(catalogue_text(args.catalogue, args.key, args.language))
        return
    if args.command == "version":
        print(program_version())
        return
    if args.command == "welcome":
        print(welcome_title())
        return
    if args.command == "summary":
        summary(args)
        return
    if args.command == "cuts":
        sys.exit(print_cuts(args.fixture, args.timeline))
    if args.command == "parts":
        sys.exit(print_parts(args.fixture, args.timeline))
    global CHOOSER_TITLE, PROGRAM_DIR, WINE_PREFIX
    CHOOSER_TITLE = getattr(args, "chooser_title", None)
    PROGRAM_DIR = args.install or args.workdir
    WINE_PREFIX = getattr(args, "wine_prefix", None)
    if getattr(args, "log_in", None) == "documents" and not args.documents:
        parser.error("--log-in documents needs --documents")
    {"transfer": check_transfer, "resumed": check_resumed, "refused": check_refused, "cancelled": check_cancelled,
     "unusable": check_unusable, "killed": check_killed, "no-fcpxml": check_no_fcpxml,
     "exports": check_exports}[args.command](args)
    finish()


if __name__ == "__main__":
    main()
