#!/usr/bin/env bash
# Runs keying_bench (40 and 400 cuts) with the machine's state printed first, on the display in
# $DISPLAY or else on an Xvfb desktop of its own: keying_bench.sh KEYING_BENCH REHEARSAL_EDITOR [N...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:?keying_bench}
editor=${2:?rehearsal_editor}
shift 2
echo "machine: $(nproc) cores, $(uname -sr), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "cpu:     $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo
if [ -n "${DISPLAY:-}" ]; then
  exec "$bench" "$editor" "$@"
fi
exec "$here/../tests/e2e/run_with_display.sh" "$bench" "$editor" "$@"
