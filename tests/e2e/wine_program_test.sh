#!/usr/bin/env bash
# One end-to-end scenario of the packaged Windows program under Wine, with the Win32 rehearsal
# editor and every dialog answered from the keyboard as a person would:
#
#   wine_program_test.sh single|dual   a full transfer of the 25p (single) or 29.97p (dual) fixture
#   wine_program_test.sh escape        Esc in the middle of the transfer stops before the next cut
#   wine_program_test.sh no-editor     no editor runs: the error box and status 1
#   wine_program_test.sh no-fcpxml     a folder without an FCPXML file: the error box and status 4
#
# The ZIP is unpacked into a fresh folder and start_setup.exe runs from there. Wine keeps menus per
# process, so the program can read the viewer-mode menu only of a window of its own process: the
# editor runs inside the program, started by rehearsal_in_process.dll, which the system-wide hook
# of rehearsal_hook.exe brings into every process that opens a window (in_process.cpp).
#
# Needs ZV_PACKAGE (the ZIP), ZV_HOOK (rehearsal_hook.exe), ZV_HOOK_DLL (rehearsal_in_process.dll)
# and WINEPREFIX (a prefix made by wineboot, whose wineserver is not running).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scenario=${1:?scenario}
source "$here/lib.sh"

for file in "${ZV_PACKAGE:-}" "${ZV_HOOK:-}" "${ZV_HOOK_DLL:-}"; do
    [ -n "$file" ] && [ -f "$file" ] || { echo "FAIL: ZV_PACKAGE, ZV_HOOK or ZV_HOOK_DLL is missing"; exit 1; }
done
[ -d "${WINEPREFIX:-}" ] || { echo "FAIL: WINEPREFIX is no prefix"; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zv_wine_${scenario}.XXXXXX")
workdir=$tmp
watcher=
cleanup() {
    local status=$?
    [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
    wineserver -k 2>/dev/null
    zv_session_stop
    if [ "$status" -ne 0 ]; then
        for file in "$workdir/console.txt" "$workdir/stderr.txt" "$tmp/windows.txt" "$tmp/record.txt" "$tmp/hook.txt"; do
            [ -s "$file" ] && { echo "--- ${file#"$tmp"/} (last 40 lines)"; tail -n 40 "$file"; }
        done
    fi
    if [ "${ZV_KEEP:-}" = 1 ]; then echo "kept $tmp"; else rm -rf "$tmp"; fi
}
trap cleanup EXIT
zv_session_start "$tmp/session" || exit 1
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# The package, unpacked into a fresh folder: start_setup.exe runs with its _translations beside it.
python3 -m zipfile -e "$ZV_PACKAGE" "$tmp/package" || exit 1
exe=$(find "$tmp/package" -name start_setup.exe | head -n1)
[ -n "$exe" ] || { echo "FAIL: no start_setup.exe in the package"; exit 1; }
workdir=$(dirname "$exe")
record="$tmp/record.txt"
windows="$tmp/windows.txt"
: >"$record"

case $scenario in
    single | escape | no-editor) fixture="$here/fixtures/shoot_25p" mode=single ;;
    dual) fixture="$here/fixtures/shoot_2997" mode=dual ;;
    no-fcpxml) fixture="" mode=single ;;
    *) echo "unknown scenario $scenario"; exit 2 ;;
esac
# A folder name with a blank and a non-ASCII letter, as users have them.
shoot="$tmp/Shoot Köln"
mkdir -p "$shoot"
if [ -n "$fixture" ]; then
    cp -r "$fixture"/. "$shoot"
else
    echo "no multicam file here" >"$shoot/notes.txt"
fi
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

wineserver -p 2>/dev/null
if [ "$scenario" != no-editor ]; then
    wine "$ZV_HOOK" "$(windows_path "$ZV_HOOK_DLL")" 600 >"$tmp/hook.txt" 2>&1 &
    ZV_PIDS+=($!)
    start=$SECONDS
    until grep -q hooked "$tmp/hook.txt" 2>/dev/null; do
        if [ $((SECONDS - start)) -gt 60 ]; then echo "FAIL: the hook was not set"; exit 1; fi
        sleep 0.2
    done
fi

# What the program writes to its console goes to console.txt, as the trace of a console start.
(cd "$workdir" && ZV_REHEARSAL_MODE=$mode ZV_REHEARSAL_RECORD=$(windows_path "$record") \
    exec wine start_setup.exe) >"$workdir/console.txt" 2>"$workdir/stderr.txt" </dev/null &
ZV_PROGRAM_PID=$!
ZV_PROGRAM_CONSOLE=$workdir/console.txt
ZV_PIDS+=($ZV_PROGRAM_PID)

# Every window the program shows, once each, in order of appearance; the editor's main window
# lives in the program's process here, but is none of the program's windows.
(
    declare -A seen
    while kill -0 "$ZV_PROGRAM_PID" 2>/dev/null; do
        for id in $(xdotool search --onlyvisible --pid "$ZV_PROGRAM_PID" 2>/dev/null); do
            if [ -z "${seen[$id]:-}" ]; then
                seen[$id]=1
                name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
                [ "$name" = EDIUS ] && continue
                [ -n "$name" ] && printf '%s %s\n' "$id" "$name" >>"$windows"
            fi
        done
        sleep 0.1
    done
) &
watcher=$!

# Wine's folder chooser: the path typed into its name field, Return; a chooser that went into the
# folder instead of taking it takes it with a second Return.
wine_choose_folder() {
    local title=$1 folder=$2 id attempt mark
    id=$(zv_wait_window "$title" 60) || return 1
    for attempt in 1 2 3; do
        zv_focus "$id"
        mark=$(zv_progress)
        xdotool key ctrl+a
        xdotool type --delay 30 "$(windows_path "$folder")"
        sleep 0.3
        xdotool key Return
        zv_wait_answered "$id" "$mark" 4 && return 0
        zv_focus "$id"
        xdotool key Return
        zv_wait_answered "$id" "$mark" 4 && return 0
        zv_log "the folder chooser is still open, attempt $attempt"
    done
    return 1
}

# The finish dialog's buttons read "Open Log" (the default) and "Exit": Tab moves to "Exit".
wine_answer_exit() {
    local id mark
    id=$(zv_wait_window Finished "${1:-60}") || return 1
    zv_focus "$id"
    mark=$(zv_progress)
    xdotool key Tab
    sleep 0.2
    xdotool key space
    zv_wait_answered "$id" "$mark" 5
}

chooser=$(python3 "$here/checker.py" text "$workdir/_translations" "Choose folder contain FCPXML")
failed=0
step() { "$@" || { zv_log "step failed: $*"; failed=1; }; }

# A cold Wine start of the program can take a while on a loaded machine.
zv_wait_window "Welcome - v0.61" 90 >/dev/null || failed=1
step zv_answer "Welcome - v0.61" Return
step wine_choose_folder "$chooser" "$shoot"
case $scenario in
    single | dual)
        step zv_answer "Please read carefully" Return
        step wine_answer_exit 120
        ;;
    escape)
        step zv_answer "Please read carefully" Return
        # Esc once the editor has taken two cuts: the transfer stops before a later one.
        start=$SECONDS
        until [ "$(grep -c ' cut ' "$record")" -ge 2 ] || [ $((SECONDS - start)) -gt 60 ]; do sleep 0.05; done
        xdotool key Escape
        # "You click ESC, exit now." first, then the finish dialog, both titled "Finished".
        first=$(zv_wait_window Finished 60) || failed=1
        step zv_answer Finished Return
        ZV_SKIP_WINDOWS=$first
        step wine_answer_exit 60
        ;;
    no-editor)
        step zv_answer "Please read carefully" Return
        step zv_answer Error Return
        ;;
    no-fcpxml)
        step zv_answer Error Return
        ;;
esac

zv_wait_exit "$ZV_PROGRAM_PID" 60
status=$ZV_EXIT_STATUS
sleep 0.3
kill "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null
watcher=
# Nothing may have been opened: "Exit" leaves the log closed.
opened="$tmp/opened.txt"
xdotool search --onlyvisible --name 'Notepad' >"$opened" 2>/dev/null
[ -s "$opened" ] || rm -f "$opened"

echo "--- console"
cat "$workdir/console.txt"
echo "--- record"
grep -v ' key ' "$record" | head -n 40
echo "--- windows"
cat "$windows" 2>/dev/null
echo "--- exit status $status"
[ $failed -eq 0 ] || echo "FAIL: a dialog did not appear or did not take its answer"
# Run from the unpacked package, the program knows it is installed.
if ! tr -d '\r' <"$workdir/console.txt" | grep -qx 'FROZEN True'; then
    echo "FAIL: the console does not show FROZEN True"
    failed=1
fi

common=(--record "$record" --crlf --workdir "$workdir" --status "$status" --windows "$windows")
case $scenario in
    single | dual | escape)
        extra=()
        [ "$scenario" = escape ] && extra=(--escape)
        python3 "$here/checker.py" transfer "${common[@]}" --fixture "$shoot" --mode "$mode" \
            --opened "$opened" "${extra[@]}" || failed=1 ;;
    no-editor)
        python3 "$here/checker.py" refused "${common[@]}" --expect-status 1 || failed=1 ;;
    no-fcpxml)
        python3 "$here/checker.py" no-fcpxml "${common[@]}" --expect-status 4 || failed=1 ;;
esac
exit $failed
