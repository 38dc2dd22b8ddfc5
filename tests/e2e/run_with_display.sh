#!/usr/bin/env bash
# Runs a command inside a desktop session of its own (Xvfb on a free display, openbox) and ends
# the session afterwards: run_with_display.sh COMMAND [ARG...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
session=$(mktemp -d "${TMPDIR:-/tmp}/zv_session.XXXXXX")
trap 'zv_session_stop; rm -rf "$session"' EXIT
zv_session_start "$session" || exit 1
"$@"
