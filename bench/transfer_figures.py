#!/usr/bin/env python3
"""Prints the figures of bench/transfer_bench.sh from the rehearsal editor's record and the
transfer log: the key events received, the sum of the fixed pauses and the wall time against it.

    transfer_figures.py RECORD LOG N
"""

import os, sys
record, log, cuts = sys.argv[1], sys.argv[2], int(sys.argv[3])
times = {"key": [], "click": []}
for line in open(record):
    parts = line.split(" ")
    if len(parts) > 1 and parts[1] in times:
        times[parts[1]].append(float(parts[0]))
keys = times["key"]
pause_per_cut = 5 * 0.1 + 10 * 0.02
pauses = cuts * pause_per_cut
expected_keys = cuts * 30
# The log is written right after the last cut's final 0.1 s pause.
keyed = os.stat(log).st_mtime_ns / 1e9 - keys[0]
print("cuts:                         %d" % cuts)
print("key events received:          %d of %d" % (len(keys), expected_keys))
print("sum of the fixed pauses:      %.3f s" % pauses)
print("first key to log written:     %.3f s" % keyed)
print("wall time / (N x %.2f s):     %.4f  (overhead %.2f %%)" % (pause_per_cut, keyed / pauses, (keyed / pauses - 1) * 100))
print("overhead per cut:             %.1f ms" % ((keyed - pauses) / cuts * 1000))
