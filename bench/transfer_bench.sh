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
python3 "$here/make_shoot.py" "$tmp/shoot/Bench.fcpxml" "$cuts"

[ -n "${DISPLAY:-}" ] || zv_session_start "$tmp/session"
zv_start_editor single "$tmp/record.txt"
zv_start_program "$tmp/work"
chooser=$(python3 "$here/../tests/e2e/checker.py" text "$tmp/work/_translations" "Choose folder contain FCPXML")
zv_answer "$ZV_WELCOME_TITLE" Return
zv_choose_folder "$chooser" "$tmp/shoot"
zv_answer "Please read carefully" Return
zv_answer_exit $((cuts + 60))
zv_wait_exit "$ZV_PROGRAM_PID" 30

logs=("$tmp"/work/fcpxml_mc_cut_transfer_log_*.txt)
log=${logs[0]}
python3 "$here/transfer_figures.py" "$tmp/record.txt" "$log" "$cuts"
