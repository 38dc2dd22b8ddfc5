#!/usr/bin/env bash
# Benchmark, not a test: transfers a generated shoot of N cuts (default 40) into the rehearsal
# editor and prints the wall time of the keying against the sum of its fixed pauses: per cut
# five keys at 0.1 s (F5, Enter, F5, F8, camera) and ten at 0.02 s (eight digits, V down, V up),
# 0.70 s, so N x 0.70 s. It never fails on a time.
#
#   transfer_bench.sh [N]     with ZV_PROGRAM, ZV_EDITOR and ZV_TRANSLATIONS set (the CMake
#                             target bench_transfer sets them)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cuts=${1:-40}
source "$here/../tests/e2e/lib.sh"
: "${ZV_PROGRAM:?}" "${ZV_EDITOR:?}" "${ZV_TRANSLATIONS:?}"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zv_bench.XXXXXX")
trap 'zv_session_stop; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/shoot" "$tmp/work"

# N cuts at 25 frames per second, 4 s apart, the three cameras in turn.
python3 - "$tmp/shoot/Bench.fcpxml" "$cuts" <<'PY'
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
PY

[ -n "${DISPLAY:-}" ] || zv_session_start "$tmp/session"
zv_start_editor single "$tmp/record.txt"
zv_start_program "$tmp/work"
chooser=$(python3 "$here/../tests/e2e/checker.py" text "$tmp/work/_translations" "Choose folder contain FCPXML")
zv_answer "$ZV_WELCOME_TITLE" Return
zv_choose_folder "$chooser" "$tmp/shoot"
zv_answer "Please read carefully" Return
zv_answer_exit $((cuts + 60))
zv_wait_exit "$ZV_PROGRAM_PID" 30

log=$(ls "$tmp"/work/fcpxml_mc_cut_transfer_log_*.txt | head -n1)
python3 - "$tmp/record.txt" "$log" "$cuts" <<'PY'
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
PY
