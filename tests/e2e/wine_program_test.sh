#!/usr/bin/env bash
# One end-to-end scenario of the packaged Windows program under Wine, with the Win32 rehearsal
# editor and every dialog answered from the keyboard as a person would:
#
#   wine_program_test.sh single|dual   a full transfer of the 25p (single) or 29.97p (dual) fixture
#   wine_program_test.sh escape        Esc in the middle of the transfer stops before the next cut
#   wine_program_test.sh resume        the sample shoot (40 cuts) stopped by Esc in cut 5, then a
#                                      second run from the same folder that continues (Return takes
#                                      the preselected choice) and keys only the cuts after the fifth
#   wine_program_test.sh no-editor     no editor runs: the error box and status 1
#   wine_program_test.sh no-fcpxml     a folder without an FCPXML file: the error box and status 4
#   wine_program_test.sh killed        the program killed mid-transfer leaves its log in progress,
#                                      which names exactly the cuts the editor made
#   wine_program_test.sh compound      a full transfer of a project that shows a compound clip's
#                                      cuts through three excerpts; the console shows the prompt's
#                                      layout rows (fixtures/compound.layout)
#   wine_program_test.sh two-timelines a file with two timelines: the timeline chooser answered
#                                      with Return (the first, preselected), then a full transfer
#   wine_program_test.sh log-read-only a full transfer from a read-only working directory: the log
#                                      is in the Documents known folder, and the finish dialog says
#                                      so and why
#   wine_program_test.sh french        a full transfer with Wine's user interface in French (a
#                                      French locale compiled for the scenario): the finish dialog's
#                                      buttons "Ouvrir le journal" and "Quitter" show their labels
#                                      whole
#
# The ZIP is unpacked into a fresh folder and start_setup.exe runs from there (log-read-only: with
# a read-only folder of its own as the working directory). Wine keeps menus per process, so the
# program can read the viewer-mode menu only of a window of its own process: the editor runs
# inside the program, started by rehearsal_in_process.dll, which the system-wide hook of
# rehearsal_hook.exe brings into every process that opens a window (in_process.cpp).
#
# Needs ZV_PACKAGE (the ZIP), ZV_HOOK (rehearsal_hook.exe), ZV_HOOK_DLL (rehearsal_in_process.dll)
# and WINEPREFIX (a prefix made by wineboot, whose wineserver is not running); log-read-only also
# ZV_DIALOG_READER (dialog_text.exe, from dialog_text_win32.cpp), which reads the finish dialog;
# resume needs it too.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scenario=${1:?scenario}
source "$here/lib.sh"

skip() { echo "SKIPPED: $*"; exit 77; }
# Wine has no access rights of its own: a folder is read-only for the program when it is for the
# wineserver, which opens the files. Root writes through mode bits, so root gets a read-only mount,
# made in a mount namespace of the scenario's own (with its own wineserver) so that none outlives
# it.
if [ "$scenario" = log-read-only ] && [ "$(id -u)" -eq 0 ] && [ -z "${ZV_MOUNT_NAMESPACE:-}" ]; then
  unshare --mount --propagation private true 2>/dev/null ||
    skip "no mount namespace can be made here (unshare --mount), which $scenario needs as root"
  ZV_MOUNT_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi

for file in "${ZV_PACKAGE:-}" "${ZV_HOOK:-}" "${ZV_HOOK_DLL:-}"; do
  [ -n "$file" ] && [ -f "$file" ] || { echo "FAIL: ZV_PACKAGE, ZV_HOOK or ZV_HOOK_DLL is missing"; exit 1; }
done
if { [ "$scenario" = log-read-only ] || [ "$scenario" = resume ] || [ "$scenario" = french ]; } &&
  [ ! -f "${ZV_DIALOG_READER:-}" ]; then
  echo "FAIL: ZV_DIALOG_READER (dialog_text.exe) is missing"
  exit 1
fi
[ -d "${WINEPREFIX:-}" ] || { echo "FAIL: WINEPREFIX is no prefix"; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zv_wine_${scenario}.XXXXXX")
install=$tmp
shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
documents_before=""
cleanup() {
  local status=$?
  [ -n "${ZV_WATCHER:-}" ] && kill "$ZV_WATCHER" 2>/dev/null
  # The prefix serves the later scenarios: its Documents folder goes back where it was.
  case $documents_before in
    "") ;;
    none) wine reg delete "$shell_folders" /v Personal /f >/dev/null 2>&1 ;;
    *) wine reg add "$shell_folders" /v Personal /t REG_EXPAND_SZ /d "$documents_before" /f >/dev/null 2>&1 ;;
  esac
  wineserver -k 2>/dev/null
  zv_session_stop
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    for file in "$install/console.txt" "$install/stderr.txt" "$tmp/windows.txt" "$tmp/record.txt" \
      "$tmp/hook.txt" "$tmp/finish.txt" "$tmp/record2.txt" "$tmp/windows2.txt" "$tmp/finish2.txt"; do
      [ -s "$file" ] && { echo "--- ${file#"$tmp"/} (last 40 lines)"; tail -n 40 "$file"; }
    done
  fi
  if mountpoint -q "$tmp/work" 2>/dev/null; then umount -l "$tmp/work"; fi
  chmod -R u+w "$tmp" 2>/dev/null
  if [ "${ZV_KEEP:-}" = 1 ]; then echo "kept $tmp"; else rm -rf "$tmp"; fi
}
trap cleanup EXIT
zv_session_start "$tmp/session" || exit 1
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# The package, unpacked into a fresh folder: start_setup.exe runs with its _translations beside it.
python3 -m zipfile -e "$ZV_PACKAGE" "$tmp/package" || exit 1
exe=$(find "$tmp/package" -name start_setup.exe -print -quit)
[ -n "$exe" ] || { echo "FAIL: no start_setup.exe in the package"; exit 1; }
install=$(dirname "$exe")
workdir=$install
record="$tmp/record.txt"
windows="$tmp/windows.txt"
: >"$record"

case $scenario in
  single | escape | no-editor | killed | log-read-only | french) fixture="$here/fixtures/shoot_25p" mode=single ;;
  dual) fixture="$here/fixtures/shoot_2997" mode=dual ;;
  resume) fixture="$here/../../samples/shoot" mode=single ;;
  compound) fixture="$here/fixtures/compound" mode=single ;;
  two-timelines | no-fcpxml) fixture="" mode=single ;;
  *) echo "unknown scenario $scenario"; exit 2 ;;
esac
# A folder name with a blank and a non-ASCII letter, as users have them.
shoot="$tmp/Shoot Köln"
mkdir -p "$shoot"
if [ -n "$fixture" ]; then
  cp -r "$fixture"/. "$shoot"
elif [ "$scenario" = two-timelines ]; then
  cp "$here/../fixtures/fcpxml/two_candidates.fcpxml" "$shoot/Match.fcpxml"
else
  echo "no multicam file here" >"$shoot/notes.txt"
fi
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

if [ "$scenario" = french ]; then
  # Wine takes its user interface language from the locale; the machine need not have a French one.
  mkdir -p "$tmp/locale"
  localedef -i fr_FR -f UTF-8 "$tmp/locale/fr_FR.UTF-8" >/dev/null 2>&1 ||
    [ -d "$tmp/locale/fr_FR.UTF-8" ] || skip "no French locale can be compiled here (localedef)"
  export LOCPATH="$tmp/locale"
  export LC_ALL=fr_FR.UTF-8
fi
wineserver -p 2>/dev/null
documents=""
if [ "$scenario" = log-read-only ]; then
  workdir="$tmp/work"
  mkdir -p "$workdir"
  zv_make_read_only "$workdir" || skip "the working directory cannot be mounted read-only here"
  ! (: >"$workdir/.probe") 2>/dev/null || { echo "FAIL: the working directory still takes a file"; exit 1; }
  # The Documents known folder moved to a fresh folder, as a user may move it: the log that
  # lands there is this scenario's alone.
  documents="$tmp/Documents"
  mkdir -p "$documents"
  documents_before=$(wine reg query "$shell_folders" /v Personal 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Personal *REG_EXPAND_SZ *//p')
  [ -n "$documents_before" ] || documents_before=none
  wine reg add "$shell_folders" /v Personal /t REG_EXPAND_SZ /d "$(windows_path "$documents")" /f >/dev/null 2>&1 ||
    { echo "FAIL: the Documents folder cannot be moved"; exit 1; }
fi
if [ "$scenario" != no-editor ]; then
  wine "$ZV_HOOK" "$(windows_path "$ZV_HOOK_DLL")" 600 >"$tmp/hook.txt" 2>&1 &
  ZV_PIDS+=($!)
  zv_await 600 "${ZV_PIDS[-1]}" grep -q hooked "$tmp/hook.txt" || { echo "FAIL: the hook was not set"; exit 1; }
fi

# What the program writes to its console goes to console.txt, as the trace of a console start.
wine_start_program() {
  (cd "$workdir" && ZV_REHEARSAL_MODE=$mode ZV_REHEARSAL_RECORD=$(windows_path "$record") \
    exec wine "$exe") >"$install/console.txt" 2>"$install/stderr.txt" </dev/null &
  ZV_PROGRAM_PID=$!
  ZV_PROGRAM_CONSOLE=$install/console.txt
  ZV_PIDS+=($ZV_PROGRAM_PID)
  ZV_PROGRAM_CATALOGUE=$install/_translations
  # The editor's main window lives in the program's process here, but is none of its windows.
  ZV_WATCH_IGNORE=EDIUS ZV_WATCH_SKIP_UNNAMED=1 zv_watch_windows "$windows"
}
wine_start_program

# Wine's folder chooser: the path pasted into its name field, Return; a chooser that went into the
# folder instead of taking it takes it with a second Return. Pasted, since Wine reads the keyboard
# map once at start and misses the key xdotool maps for a letter the layout lacks (the "ö").
wine_choose_folder() {
  local title=$1 folder=$2 id attempt mark
  id=$(zv_wait_window "$title") || return 1
  for attempt in 1 2 3; do
    zv_focus "$id"
    mark=$(zv_progress)
    windows_path "$folder" | xclip -selection clipboard &
    sleep 0.3
    xdotool key ctrl+a
    sleep 0.2
    xdotool key ctrl+v
    sleep 0.5
    xdotool key Return
    zv_wait_answered "$id" "$mark" 4 && return 0
    zv_focus "$id"
    xdotool key Return
    zv_wait_answered "$id" "$mark" 4 && return 0
    zv_log "the folder chooser is still open, attempt $attempt"
  done
  return 1
}

# The finish dialog's text, as its static controls hold it.
wine_read_dialog() {
  wine "$ZV_DIALOG_READER" "${ZV_FINISH_TITLE:-Finished}" "$ZV_PATIENCE" >"$1" 2>>"$tmp/reader.txt" ||
    { zv_log "the finish dialog's text could not be read: $(cat "$tmp/reader.txt")"; return 1; }
}

# Wine is slow to start and to draw on a loaded machine.
export ZV_PATIENCE=40 ZV_CHOOSE_FOLDER=wine_choose_folder
# Wine's folder chooser replaces the title the program sets with its own when it is switched to
# folders, which wx does after setting the title (Windows keeps the program's title).
export ZV_CHOOSER_TITLE="Select Folder"
case $scenario in
  single | dual | compound | two-timelines | log-read-only) steps=transfer ;;
  escape | resume) steps=escape ;;
  no-editor) steps=refused ;;
  no-fcpxml) steps=unusable ;;
  killed) steps=started ;;
  french) steps=french ;;
esac
# The timeline chooser takes its preselected first row with Return.
[ "$scenario" = two-timelines ] && export ZV_TIMELINE_KEYS=Return
[ "$scenario" = log-read-only ] && export ZV_FINISH_TEXT="$tmp/finish.txt" ZV_READ_DIALOG=wine_read_dialog
[ "$scenario" = resume ] && export ZV_FINISH_TEXT="$tmp/finish.txt" ZV_READ_DIALOG=wine_read_dialog ZV_ESCAPE_IN_CUT=5
# A catalogue text in French.
french() { python3 "$here/checker.py" text "$ZV_PROGRAM_CATALOGUE" "$1" --language fr; }
# The finish dialog's text and its buttons, each label measured in the dialog font.
wine_read_buttons() {
  wine "$ZV_DIALOG_READER" "$ZV_FINISH_TITLE" "$ZV_PATIENCE" --buttons >"$1" 2>>"$tmp/reader.txt" ||
    { zv_log "the finish dialog could not be read: $(cat "$tmp/reader.txt")"; return 1; }
  # For a look at it (ZV_KEEP=1 keeps it).
  import -window root "$tmp/finish.png" 2>/dev/null || true
}
# Every dialog in French, the chooser's title Wine's own.
french_steps() {
  local welcome
  welcome="$(french Welcome) - v$(python3 "$here/checker.py" version)"
  zv_wait_window "$welcome" $((ZV_PATIENCE * 3)) >/dev/null || return 1
  zv_answer "$welcome" Return || return 1
  wine_choose_folder "Sélectionnez un dossier" "$shoot" || return 1
  zv_answer "$(french "Please read carefully")" Return || return 1
  ZV_FINISH_TITLE=$(french Finished) ZV_FINISH_TEXT="$tmp/finish.txt" ZV_READ_DIALOG=wine_read_buttons \
    zv_answer_exit $((ZV_PATIENCE * 3)) Tab space
}
failed=0
if [ "$scenario" = french ]; then
  french_steps || failed=1
else
  # The finish dialog's buttons read "Open Log" (the default) and "Exit": Tab moves to "Exit".
  zv_scenario_steps "$steps" "$shoot" "$record" Tab space || failed=1
fi
if [ "$scenario" = killed ]; then
  # Killed a moment after the editor has made its third cut, in the middle of the fourth. The
  # editor lives in the program's process here and goes with it.
  zv_await 600 "$ZV_PROGRAM_PID" zv_has_cuts "$record" 3 || true
  sleep 0.3
  kill -KILL "$ZV_PROGRAM_PID"
fi

# Waits for the program's end, then shows the run; sets status, opened (what it opened) and failed.
wine_end_of_run() {
  zv_wait_exit "$ZV_PROGRAM_PID" 60
  status=$ZV_EXIT_STATUS
  zv_stop_watching
  # Nothing may have been opened: "Exit" leaves the log closed.
  opened="$tmp/opened.txt"
  xdotool search --onlyvisible --name 'Notepad' >"$opened" 2>/dev/null
  [ -s "$opened" ] || rm -f "$opened"

  zv_show_run "$workdir" "$record" "$windows" "$status"
  [ $failed -eq 0 ] || echo "FAIL: a dialog did not appear or did not take its answer"
  # Run from the unpacked package, the program knows it is installed.
  if ! tr -d '\r' <"$install/console.txt" | grep -x 'FROZEN True' >/dev/null; then
    echo "FAIL: the console does not show FROZEN True"
    failed=1
  fi
}
wine_end_of_run

common=(--record "$record" --crlf --workdir "$workdir" --install "$install" --status "$status" --windows "$windows"
  --chooser-title "$ZV_CHOOSER_TITLE")
case $scenario in
  log-read-only)
    python3 "$here/checker.py" transfer "${common[@]}" --fixture "$shoot" --mode "$mode" --opened "$opened" \
      --log-in documents --documents "$documents" --wine-prefix "$WINEPREFIX" --dialog "$ZV_FINISH_TEXT" ||
      failed=1 ;;
  killed)
    python3 "$here/checker.py" killed --record "$record" --crlf --workdir "$workdir" --install "$install" \
      --status "$status" --fixture "$shoot" || failed=1 ;;
  single | dual | escape | compound | two-timelines | resume)
    extra=()
    [ "$scenario" = escape ] && extra=(--escape)
    [ "$scenario" = resume ] &&
      extra=(--escape --stopped-after 5 --dialog "$ZV_FINISH_TEXT" --wine-prefix "$WINEPREFIX")
    [ "$scenario" = compound ] && extra=(--layout "$here/fixtures/compound.layout")
    [ "$scenario" = two-timelines ] && extra=(--timeline 1)
    python3 "$here/checker.py" transfer "${common[@]}" --fixture "$shoot" --mode "$mode" \
      --opened "$opened" "${extra[@]}" || failed=1 ;;
  no-editor)
    python3 "$here/checker.py" refused "${common[@]}" --expect-status 1 || failed=1 ;;
  no-fcpxml)
    python3 "$here/checker.py" no-fcpxml "${common[@]}" --expect-status 4 || failed=1 ;;
  french)
    [ "$status" -eq 0 ] || { echo "FAIL: exit status $status, expected 0"; failed=1; }
    expected=$(python3 "$here/checker.py" cuts --fixture "$(ls "$shoot"/*.fcpxml)" | grep -cE "^[0-9]+:")
    made=$(grep -c ' cut ' "$record")
    [ "$made" -eq "$expected" ] || { echo "FAIL: the editor made $made cuts, expected $expected"; failed=1; }
    echo "--- the finish dialog"
    cat "$tmp/finish.txt" 2>/dev/null
    # Each label whole: the old message box cut "Ouvrir le journal" to "Ouvrir le journa".
    for label in "$(french "Open Log")" "$(french Exit)"; do
      grep -qxF "$(printf 'button\t%s\twhole' "$label")" <(cut -f1-3 "$tmp/finish.txt" 2>/dev/null) ||
        { echo "FAIL: the finish dialog's button \"$label\" is not shown whole"; failed=1; }
    done ;;
esac

if [ "$scenario" = resume ]; then
  # The second run: the same package folder and shoot, the editor with a fresh record.
  made=$(grep -c ' cut ' "$record")
  record="$tmp/record2.txt" windows="$tmp/windows2.txt"
  export ZV_FINISH_TEXT="$tmp/finish2.txt"
  unset ZV_FINISH_TITLE
  : >"$record"
  wine_start_program
  zv_scenario_steps transfer "$shoot" "$record" Tab space || failed=1
  wine_end_of_run
  python3 "$here/checker.py" resumed --record "$record" --crlf --workdir "$workdir" --install "$install" \
    --status "$status" --windows "$windows" --chooser-title "$ZV_CHOOSER_TITLE" --fixture "$shoot" \
    --opened "$opened" --dialog "$ZV_FINISH_TEXT" --wine-prefix "$WINEPREFIX" --stopped-after "$made" || failed=1
fi
exit $failed
