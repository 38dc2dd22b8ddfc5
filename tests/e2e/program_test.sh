#!/usr/bin/env bash
# One end-to-end scenario of the real program against the rehearsal editor, on a desktop of its
# own, with every dialog answered from the keyboard as a person would:
#
#   program_test.sh cancelled       welcome box, Return, folder chooser, Escape: status 0
#   program_test.sh single|dual     a full transfer of the 25p (single) or 29.97p (dual) fixture
#   program_test.sh escape          Esc in the middle of the transfer stops before the next cut
#   program_test.sh wrong-title     the editor titled "EDIUS - project" is not EDIUS: status 1
#   program_test.sh killed          the program killed mid-transfer leaves its log in progress
#   program_test.sh editor          a full transfer of an editor's 23.976 timeline (camera from the
#                                   live video angle, time from offset)
#   program_test.sh dropframe       a full transfer of a 29.97 drop-frame timeline
#   program_test.sh unusable-CLASS  a file the reader refuses (fixtures/unusable/CLASS.fcpxml, or a
#                                   FIFO, or a file beyond 256 MB): the error box, nothing reaches the
#                                   editor, status 5
#
# Needs ZV_PROGRAM, ZV_EDITOR and ZV_TRANSLATIONS; exits 77 (skipped) when a binary is missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scenario=${1:?scenario}
source "$here/lib.sh"

for binary in "${ZV_PROGRAM:-}" "${ZV_EDITOR:-}"; do
    if [ -z "$binary" ] || [ ! -x "$binary" ]; then
        echo "SKIPPED: a needed binary is missing (ZV_PROGRAM=${ZV_PROGRAM:-unset}, ZV_EDITOR=${ZV_EDITOR:-unset})"
        exit 77
    fi
done
for tool in Xvfb openbox xdotool xprop xwininfo python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (scripts/install-deps installs it)"
        exit 1
    fi
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zv_e2e_${scenario}.XXXXXX")
cleanup() {
    local status=$?
    [ -n "${ZV_WATCHER:-}" ] && kill "$ZV_WATCHER" 2>/dev/null
    zv_session_stop
    # A failed scenario shows what the program and the editor saw.
    if [ "$status" -ne 0 ]; then
        for file in "$tmp/work/console.txt" "$tmp/work/stderr.txt" "$tmp/windows.txt" "$tmp/record.txt"; do
            [ -s "$file" ] && { echo "--- ${file#"$tmp"/} (last 40 lines)"; tail -n 40 "$file"; }
        done
    fi
    if [ "${ZV_KEEP:-}" = 1 ]; then echo "kept $tmp"; else rm -rf "$tmp"; fi
}
trap cleanup EXIT
zv_session_start "$tmp/session" || exit 1

workdir="$tmp/work"
record="$tmp/record.txt"
windows="$tmp/windows.txt"
opened="$tmp/opened.txt"
mkdir -p "$workdir" "$tmp/bin"
: >"$record"
# xdg-open stand-in: what the program asks to open is written down, nothing is started.
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' "$opened" >"$tmp/bin/xdg-open"
chmod +x "$tmp/bin/xdg-open"
export PATH="$tmp/bin:$PATH"

case $scenario in
    single | escape | wrong-title | killed) fixture="$here/fixtures/shoot_25p" mode=single ;;
    dual) fixture="$here/fixtures/shoot_2997" mode=dual ;;
    cancelled) fixture="" mode=single ;;
    editor) fixture="$here/fixtures/editor_2398" mode=single ;;
    dropframe) fixture="$here/fixtures/df_2997" mode=dual ;;
    unusable-*) fixture="" mode=single ;;
    *) echo "unknown scenario $scenario"; exit 2 ;;
esac
# A folder name with a blank and a non-ASCII letter, as users have them.
shoot="$tmp/Shoot Köln"
[ -n "$fixture" ] && cp -r "$fixture" "$shoot"
case $scenario in
    unusable-not-regular) mkdir -p "$shoot" && mkfifo "$shoot/Shoot.fcpxml" ;;
    # Sparse: the size is there without the bytes.
    unusable-too-large) mkdir -p "$shoot" && truncate -s 257M "$shoot/Shoot.fcpxml" ;;
    unusable-*)
        source_file="$here/fixtures/unusable/${scenario#unusable-}.fcpxml"
        [ -f "$source_file" ] || { echo "unknown scenario $scenario"; exit 2; }
        mkdir -p "$shoot" && cp "$source_file" "$shoot/Shoot.fcpxml" ;;
esac

title=EDIUS
[ "$scenario" = wrong-title ] && title="EDIUS - project"
zv_start_editor "$mode" "$record" "$title" || exit 1

zv_start_program "$workdir"
zv_watch_windows "$windows"

failed=0
case $scenario in
    cancelled) steps=cancelled ;;
    single | dual | editor | dropframe) steps=transfer ;;
    escape) steps=escape ;;
    wrong-title) steps=refused ;;
    unusable-*) steps=unusable ;;
    killed) steps=started ;;
esac
zv_scenario_steps "$steps" "$shoot" "$record" || failed=1
if [ "$scenario" = killed ]; then
    # Killed a moment after the editor has made its third cut, in the middle of the fourth.
    start=$SECONDS
    until [ "$(grep -c ' cut ' "$record")" -ge 3 ] || [ $((SECONDS - start)) -gt 30 ]; do sleep 0.05; done
    sleep 0.3
    kill -KILL "$ZV_PROGRAM_PID"
    # What the X server had taken before the kill still reaches the editor.
    sleep 1
fi

zv_wait_exit "$ZV_PROGRAM_PID" 30
status=$ZV_EXIT_STATUS
zv_stop_watching
zv_show_run "$workdir" "$record" "$windows" "$status"
[ $failed -eq 0 ] || echo "FAIL: a dialog did not appear or did not take its answer"

case $scenario in
    cancelled)
        python3 "$here/checker.py" cancelled --workdir "$workdir" --status "$status" --windows "$windows" \
            --record "$record" || failed=1 ;;
    single | dual | escape | editor | dropframe)
        extra=()
        [ "$scenario" = escape ] && extra=(--escape)
        python3 "$here/checker.py" transfer --fixture "$shoot" --record "$record" --workdir "$workdir" \
            --mode "$mode" --status "$status" --windows "$windows" --opened "$opened" "${extra[@]}" || failed=1 ;;
    killed)
        python3 "$here/checker.py" killed --record "$record" --workdir "$workdir" --status "$status" \
            --fixture "$shoot" || failed=1 ;;
    wrong-title)
        python3 "$here/checker.py" refused --record "$record" --workdir "$workdir" --status "$status" \
            --windows "$windows" --expect-status 1 || failed=1 ;;
    unusable-*)
        python3 "$here/checker.py" unusable --record "$record" --workdir "$workdir" --status "$status" \
            --windows "$windows" || failed=1 ;;
esac
exit $failed
