#!/usr/bin/env bash
# One end-to-end scenario of the real program against the rehearsal editor, on a desktop of its
# own, with every dialog answered from the keyboard as a person would:
#
#   program_test.sh cancelled       welcome box, Return, folder chooser, Escape: status 0
#   program_test.sh single|dual     a full transfer of the 25p (single) or 29.97p (dual) fixture
#   program_test.sh escape          Esc in the middle of the transfer stops before the next cut
#   program_test.sh resume          the sample shoot (40 cuts) stopped by Esc in cut 5, then a second
#                                   run in the same folder that continues (the prompt's preselected
#                                   choice, with Return) and keys only the cuts after the fifth
#   program_test.sh wrong-title     the editor titled "EDIUS - project" is not EDIUS: status 1
#   program_test.sh killed          the program killed mid-transfer leaves its log in progress
#   program_test.sh editor          a full transfer of an editor's 23.976 timeline (camera from the
#                                   live video angle, time from offset)
#   program_test.sh dropframe       a full transfer of a 29.97 drop-frame timeline
#   program_test.sh compound        a full transfer of a project that shows a compound clip's cuts
#                                   through three excerpts; the console shows the prompt's layout
#                                   rows (fixtures/compound.layout)
#   program_test.sh two-timelines   a file with two timelines: the timeline chooser answered with
#                                   Return (the first, preselected), then a full transfer of it
#   program_test.sh exports-CASE    a full transfer, then the edit list, the FCP 7 XML and the CSV
#                                   beside the log read back (sample, dropframe; clip-inside: a
#                                   camera clip that starts inside a cut; out-of-order: recorder
#                                   cuts out of time order); export-only-CASE the same without keys
#   program_test.sh unusable-CLASS  a file the reader refuses (fixtures/unusable/CLASS.fcpxml, or a
#                                   FIFO, or a file beyond 256 MB): the error box, nothing reaches the
#                                   editor, status 5
#   program_test.sh log-read-only   a full transfer from a read-only working directory: the log is
#                                   in the documents folder, and the finish dialog says so and why
#   program_test.sh log-full-disk   the same with the working directory on a full disk
#   program_test.sh log-nowhere     the working directory and the documents folder on a full disk:
#                                   no log, the finish box with the count and the reason, status 6
#
# The log scenarios and resume read the finish dialog's text through the accessibility bus; the log
# scenarios run the program as installed (its catalogue beside it, away from the working
# directory) and read the finish dialog's text through the accessibility bus. As root they make
# their read-only folders and small disks with mounts in a mount namespace of their own, which
# goes with them; where that is not allowed they report themselves skipped.
#
# Needs ZV_PROGRAM, ZV_EDITOR and ZV_TRANSLATIONS; exits 77 (skipped) when a binary is missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scenario=${1:?scenario}
source "$here/lib.sh"

skip() { echo "SKIPPED: $*"; exit 77; }
# Mounts need root; they are made in a mount namespace of the scenario's own, so that none
# outlives it.
case $scenario in
  log-*)
    if [ "$(id -u)" -eq 0 ] && [ -z "${ZV_MOUNT_NAMESPACE:-}" ]; then
      unshare --mount --propagation private true 2>/dev/null ||
        skip "no mount namespace can be made here (unshare --mount), which $scenario needs as root"
      ZV_MOUNT_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
    fi
    [ "$scenario" = log-read-only ] || [ "$(id -u)" -eq 0 ] ||
      skip "$scenario mounts a small disk, which needs root"
    ;;
esac

for binary in "${ZV_PROGRAM:-}" "${ZV_EDITOR:-}"; do
  if [ -z "$binary" ] || [ ! -x "$binary" ]; then
    echo "SKIPPED: a needed binary is missing (ZV_PROGRAM=${ZV_PROGRAM:-unset}, ZV_EDITOR=${ZV_EDITOR:-unset})"
    exit 77
  fi
done
tools=(Xvfb openbox xdotool xprop xwininfo python3)
case $scenario in log-* | resume) tools+=(dbus-daemon dbus-send) ;; esac
for tool in "${tools[@]}"; do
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
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    for file in "${install:-$tmp/work}/console.txt" "${install:-$tmp/work}/stderr.txt" "$tmp/windows.txt" \
      "$tmp/record.txt" "$tmp/finish.txt" "$tmp/record2.txt" "$tmp/windows2.txt" "$tmp/finish2.txt"; do
      [ -s "$file" ] && { echo "--- ${file#"$tmp"/} (last 40 lines)"; tail -n 40 "$file"; }
    done
  fi
  if mountpoint -q "$tmp/work" 2>/dev/null; then umount -l "$tmp/work"; fi
  chmod -R u+w "$tmp" 2>/dev/null
  if [ "${ZV_KEEP:-}" = 1 ]; then echo "kept $tmp"; else rm -rf "$tmp"; fi
}
trap cleanup EXIT

workdir="$tmp/work"
record="$tmp/record.txt"
windows="$tmp/windows.txt"
opened="$tmp/opened.txt"
install=""
documents=""
mkdir -p "$workdir" "$tmp/bin"

# The log scenarios: the program installed in a folder of its own, the working directory and the
# documents folder made unfit for the log. A folder that still takes a file is a broken set-up,
# not a pass.
takes_a_file() { (printf 'probe' >"$1/.probe" && rm -f "$1/.probe") 2>/dev/null; }
case $scenario in
  log-*)
    install="$tmp/install"
    documents="$tmp/Documents"
    export ZV_READ_DIALOGS=1 ZV_FINISH_TEXT="$tmp/finish.txt"
    ;;
  # After a keying the finish dialog names the exports; the layout file is written from the prompt
  # first.
  exports-*)
    export ZV_READ_DIALOGS=1 ZV_FINISH_TEXT="$tmp/finish.txt"
    export ZV_WRITE_LAYOUT="$tmp/layout_seen.txt" ZV_WRITE_LAYOUT_DIR="$workdir"
    ;;
esac
case $scenario in
  log-read-only)
    mkdir -p "$documents"
    zv_make_read_only "$workdir" || skip "the working directory cannot be mounted read-only here"
    ;;
  log-full-disk | log-nowhere)
    mount -t tmpfs -o size=64k,mode=0755 zv_full_disk "$workdir" || skip "no tmpfs can be mounted here"
    # log-nowhere: the documents folder on the same full disk.
    [ "$scenario" = log-nowhere ] && documents="$workdir/Documents"
    mkdir -p "$documents"
    dd if=/dev/zero of="$workdir/filler" bs=4k 2>/dev/null
    ;;
esac
case $scenario in
  log-*)
    export XDG_DOCUMENTS_DIR=$documents
    ! takes_a_file "$workdir" || { echo "FAIL: the working directory still takes a file"; exit 1; }
    if [ "$scenario" = log-nowhere ]; then
      ! takes_a_file "$documents" || { echo "FAIL: the documents folder still takes a file"; exit 1; }
    else
      takes_a_file "$documents" || { echo "FAIL: the documents folder takes no file"; exit 1; }
    fi
    ;;
esac
[ "$scenario" = resume ] && export ZV_READ_DIALOGS=1 ZV_FINISH_TEXT="$tmp/finish.txt"
zv_session_start "$tmp/session" || exit 1
: >"$record"
# xdg-open stand-in: what the program asks to open is written down, nothing is started.
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' "$opened" >"$tmp/bin/xdg-open"
chmod +x "$tmp/bin/xdg-open"
export PATH="$tmp/bin:$PATH"

case $scenario in
  single | escape | wrong-title | killed | log-*) fixture="$here/fixtures/shoot_25p" mode=single ;;
  dual) fixture="$here/fixtures/shoot_2997" mode=dual ;;
  cancelled) fixture="" mode=single ;;
  editor) fixture="$here/fixtures/editor_2398" mode=single ;;
  dropframe) fixture="$here/fixtures/df_2997" mode=dual ;;
  exports-sample | export-only-sample | resume) fixture="$here/../../samples/shoot" mode=single ;;
  exports-dropframe | export-only-dropframe) fixture="$here/fixtures/df_2997" mode=dual ;;
  compound) fixture="$here/fixtures/compound" mode=single ;;
  two-timelines | exports-clip-inside | exports-out-of-order) fixture="" mode=single ;;
  unusable-*) fixture="" mode=single ;;
  *) echo "unknown scenario $scenario"; exit 2 ;;
esac
# A folder name with a blank and a non-ASCII letter, as users have them.
shoot="$tmp/Shoot Köln"
[ -n "$fixture" ] && cp -r "$fixture" "$shoot"
case $scenario in
  two-timelines) mkdir -p "$shoot" && cp "$here/../fixtures/fcpxml/two_candidates.fcpxml" "$shoot/Match.fcpxml" ;;
  exports-clip-inside) mkdir -p "$shoot" && cp "$here/../fixtures/fcpxml/clip_inside_cut.fcpxml" "$shoot/Talk.fcpxml" ;;
  exports-out-of-order)
    mkdir -p "$shoot" && cp "$here/../fixtures/fcpxml/cuts_out_of_order.fcpxml" "$shoot/Shogun.fcpxml" ;;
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

zv_start_program "$workdir" "$install"
zv_watch_windows "$windows"

failed=0
case $scenario in
  cancelled) steps=cancelled ;;
  single | dual | editor | dropframe | compound | two-timelines | log-* | exports-*) steps=transfer ;;
  export-only-*) steps=export-only ;;
  escape | resume) steps=escape ;;
  wrong-title) steps=refused ;;
  unusable-*) steps=unusable ;;
  killed) steps=started ;;
esac
exit_keys=()
[ "$scenario" = resume ] && export ZV_ESCAPE_IN_CUT=5
# The timeline chooser takes its preselected first row with Return.
[ "$scenario" = two-timelines ] && export ZV_TIMELINE_KEYS=Return
# Without a log the finish box has only its OK button.
[ "$scenario" = log-nowhere ] && exit_keys=(Return)
zv_scenario_steps "$steps" "$shoot" "$record" "${exit_keys[@]}" || failed=1
if [ "$scenario" = killed ]; then
  # Killed a moment after the editor has made its third cut, in the middle of the fourth.
  zv_await 300 "$ZV_PROGRAM_PID" zv_has_cuts "$record" 3 || true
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
  single | dual | escape | editor | dropframe | compound | two-timelines | resume)
    extra=()
    [ "$scenario" = escape ] && extra=(--escape)
    [ "$scenario" = resume ] && extra=(--escape --stopped-after 5 --dialog "$ZV_FINISH_TEXT")
    [ "$scenario" = compound ] && extra=(--layout "$here/fixtures/compound.layout")
    [ "$scenario" = two-timelines ] && extra=(--timeline 1)
    python3 "$here/checker.py" transfer --fixture "$shoot" --record "$record" --workdir "$workdir" \
      --mode "$mode" --status "$status" --windows "$windows" --opened "$opened" "${extra[@]}" || failed=1 ;;
  log-*)
    log_in=documents
    [ "$scenario" = log-nowhere ] && log_in=none
    python3 "$here/checker.py" transfer --fixture "$shoot" --record "$record" --workdir "$workdir" \
      --install "$install" --mode "$mode" --status "$status" --windows "$windows" --opened "$opened" \
      --log-in "$log_in" --documents "$documents" --dialog "$ZV_FINISH_TEXT" || failed=1 ;;
  exports-* | export-only-*)
    extra=()
    [[ $scenario = export-only-* ]] && extra=(--export-only)
    [[ $scenario = exports-* ]] && extra=(--dialog "$ZV_FINISH_TEXT" --layout-seen "$ZV_WRITE_LAYOUT")
    python3 "$here/checker.py" exports --fixture "$shoot" --record "$record" --workdir "$workdir" \
      --status "$status" --windows "$windows" "${extra[@]}" || failed=1 ;;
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

if [ "$scenario" = resume ]; then
  # The second run: the same working directory and folder, an editor with a fresh record.
  made=$(grep -c ' cut ' "$record")
  kill "$ZV_EDITOR_PID" 2>/dev/null
  wait "$ZV_EDITOR_PID" 2>/dev/null
  record="$tmp/record2.txt" windows="$tmp/windows2.txt"
  export ZV_FINISH_TEXT="$tmp/finish2.txt"
  : >"$record"
  zv_start_editor "$mode" "$record" "$title" || exit 1
  zv_start_program "$workdir"
  zv_watch_windows "$windows"
  # Return takes the prompt with its preselected choice: continuing.
  zv_scenario_steps transfer "$shoot" "$record" || { failed=1; echo "FAIL: a dialog of the second run did not appear or did not take its answer"; }
  zv_wait_exit "$ZV_PROGRAM_PID" 30
  status=$ZV_EXIT_STATUS
  zv_stop_watching
  zv_show_run "$workdir" "$record" "$windows" "$status"
  python3 "$here/checker.py" resumed --fixture "$shoot" --record "$record" --workdir "$workdir" \
    --status "$status" --windows "$windows" --opened "$opened" --dialog "$ZV_FINISH_TEXT" \
    --stopped-after "$made" || failed=1
fi
exit $failed
