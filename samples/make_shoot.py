#!/usr/bin/env python3
"""Writes the synthetic rehearsal shoot in samples/shoot/: a multicam FCPXML of three cameras
with forty cuts, and a small dummy file for each camera's clip.

The cuts are fixed by a small seeded generator, so running this again writes the same bytes.
With --table it prints the cut list (timecode and camera) as a Markdown table instead.
"""
import os
import sys

FRAME = 100  # one frame at 25 fps, in 1/2500 s
FPS = 25
START = 36000 * 2500  # 10:00:00:00 in 1/2500 s
ANGLES = ["CAM1", "CAM2", "CAM3"]
CUTS = 40
TAIL_FRAMES = 8 * FPS  # the last camera stays live this long


def lcg(seed):
    """Plain linear congruential generator: the same numbers on every Python."""
    while True:
        seed = (seed * 1103515245 + 12345) % 2**31
        yield seed >> 16  # the low bits of this generator repeat too soon


def cuts():
    """(start in 1/2500 s, duration in 1/2500 s, angle name) for every cut, in time order."""
    numbers = lcg(2017)
    starts, cams = [START], [0]
    for _ in range(CUTS - 1):
        gap_frames = 3 * FPS + next(numbers) % (9 * FPS)  # 3 s to just under 12 s
        starts.append(starts[-1] + gap_frames * FRAME)
        cams.append((cams[-1] + 1 + next(numbers) % 2) % len(ANGLES))  # always another camera
    ends = starts[1:] + [starts[-1] + TAIL_FRAMES * FRAME]
    return [(s, e - s, ANGLES[c]) for s, e, c in zip(starts, ends, cams)]


def t(units):
    return f"{units}/2500s"


def timecode(units):
    frames = units // FRAME
    return "%02d:%02d:%02d:%02d" % (frames // (3600 * FPS), frames // (60 * FPS) % 60, frames // FPS % 60,
                                    frames % FPS)


def fcpxml(cut_list):
    total = cut_list[-1][0] + cut_list[-1][1] - START
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<!DOCTYPE fcpxml>",
        '<fcpxml version="1.8">',
        "  <resources>",
        '    <format id="r1" name="FFVideoFormat1080p25" frameDuration="100/2500s" width="1920" height="1080"/>',
    ]
    for n, angle in enumerate(ANGLES):
        lines.append(f'    <asset id="r{n + 2}" name="{angle}" src="{angle}.mov" start="{t(START)}" '
                     f'duration="{t(total)}" hasVideo="1" format="r1"/>')
    media = len(ANGLES) + 2
    lines += [
        f'    <media id="r{media}" name="Shogun Multicam">',
        f'      <multicam format="r1" tcStart="{t(START)}" tcFormat="NDF">',
    ]
    for n, angle in enumerate(ANGLES):
        lines += [
            f'        <mc-angle name="{angle}" angleID="angle-{n + 1}">',
            f'          <asset-clip ref="r{n + 2}" name="{angle}" offset="{t(START)}" start="{t(START)}" '
            f'duration="{t(total)}" format="r1" tcFormat="NDF"/>',
            "        </mc-angle>",
        ]
    lines += [
        "      </multicam>",
        "    </media>",
        "  </resources>",
        "  <library>",
        '    <event name="Shogun Sumo rehearsal">',
        '      <project name="Shogun Multicam">',
        f'        <sequence format="r1" duration="{t(total)}" tcStart="{t(START)}" tcFormat="NDF">',
        "          <spine>",
    ]
    for start, duration, angle in cut_list:
        angle_id = ANGLES.index(angle) + 1
        lines += [
            f'            <mc-clip ref="r{media}" name="{angle}" offset="{t(start)}" start="{t(start)}" '
            f'duration="{t(duration)}">',
            f'              <mc-source angleID="angle-{angle_id}" srcEnable="all"/>',
            "            </mc-clip>",
        ]
    lines += ["          </spine>", "        </sequence>", "      </project>", "    </event>", "  </library>",
              "</fcpxml>", ""]
    return "\n".join(lines)


def main():
    cut_list = cuts()
    if "--table" in sys.argv[1:]:
        print("| cut | timecode | camera |\n|---:|---|---|")
        for n, (start, _, angle) in enumerate(cut_list, 1):
            print(f"| {n} | {timecode(start)} | {angle} ({ANGLES.index(angle) + 1}) |")
        return
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "shoot")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Shogun_Multicam.fcpxml"), "w", encoding="utf-8", newline="\n") as f:
        f.write(fcpxml(cut_list))
    for angle in ANGLES:
        with open(os.path.join(folder, angle + ".mov"), "w", encoding="ascii", newline="\n") as f:
            f.write(f"Dummy clip of {angle} for rehearsals; not a real movie.\n")


if __name__ == "__main__":
    main()
