#!/usr/bin/env bash
# Runs the Windows build of pause_bench under the Wine prefix and display that scripts/test-wine
# has set up: pause_bench_wine.sh WINE_BUILD_DIR [N...] (40 cuts by default, 28 s of pauses).
# Wine's timers are Linux's, not Windows': the figures show the pause's code and the runtime.
set -euo pipefail
build=${1:?the MinGW-w64 build folder}
shift
[ $# -gt 0 ] || set -- 40
echo "pause_bench under Wine: $(nproc) cores, $(uname -sr), load average $(cut -d' ' -f1-3 /proc/loadavg)"
wine "$build/bin/pause_bench.exe" --note "under Wine, whose timers are not Windows'" "$@"
