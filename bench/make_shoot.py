#!/usr/bin/env python3
"""Writes a generated shoot for bench/transfer_bench.sh: N cuts at 25 frames per second, 4 s
apart, the three cameras in turn.

    make_shoot.py FCPXML_FILE N
"""

import sys
path, cuts = sys.argv[1], int(sys.argv[2])
clips = "\n".join(
    '<mc-clip name="CAM%d" offset="%d/25s" start="%d/25s" duration="100/25s"/>' % (i % 3 + 1, 90000 + 100 * i, 90000 + 100 * i)
    for i in range(cuts))
angles = "".join('<mc-angle name="CAM%d"/>' % c for c in (1, 2, 3))
assets = "".join('<asset name="CAM%d" src="CAM%d.mov" start="90000/25s"/>' % (c, c) for c in (1, 2, 3))
open(path, "w").write(
    '<?xml version="1.0"?>\n<fcpxml version="1.8"><resources>'
    '<format name="FFVideoFormat1080p25" frameDuration="100/2500s"/>%s'
    '<media><multicam>%s</multicam></media></resources>'
    '<library><event><project><sequence><spine>%s</spine></sequence></project></event></library></fcpxml>\n'
    % (assets, angles, clips))
