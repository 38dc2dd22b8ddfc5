# The desktop harness shared by the end-to-end tests and scripts/run. Source it from bash.
#
# zv_session_start DIR      starts Xvfb on a free display, openbox and a GTK settings keyfile
#                           under DIR, and exports DISPLAY and the session's environment; with
#                           ZV_READ_DIALOGS=1 also a session bus, with the programs' accessibility
#                           bridge left on, for zv_read_dialog
# zv_read_dialog FILE       writes the text of the dialog on the screen to FILE, as a screen reader
#                           reads it (dialog_text.py); call it while one dialog is up
# zv_session_stop           ends every process the harness started, newest first
# zv_wait_window TITLE [S]  waits up to S seconds (default ZV_PATIENCE) for a visible window
#                           titled exactly TITLE, other than those in ZV_SKIP_WINDOWS, and prints
#                           its id
# zv_answer TITLE KEY...    waits for the window, gives it the focus and presses the keys, as a
#                           person would; presses them again if the program does not go on
# zv_choose_folder TITLE P  types folder P into the GTK folder chooser (Ctrl+L, P/, Return)
# zv_answer_exit [S [KEY...]]  leaves the finish dialog ($ZV_FINISH_TITLE, default "Finished") by
#                           its "Exit" button, reached
#                           with KEY... (default: the GTK dialog's Shift+Tab Return); with
#                           ZV_FINISH_TEXT set, reads the dialog into that file first, through
#                           $ZV_READ_DIALOG FILE (default zv_read_dialog)
# zv_start_editor MODE RECORD [TITLE]   starts the rehearsal editor and waits for its window
# zv_start_program WORKDIR [INSTALL]  starts start_setup in WORKDIR, its console in
#                           WORKDIR/console.txt and a copy of _translations beside it; with
#                           INSTALL, laid out as installed instead: a copy of start_setup with
#                           _translations and its console in INSTALL, so that nothing the program
#                           needs lies in WORKDIR. Sets ZV_PROGRAM_PID, ZV_PROGRAM_CONSOLE and
#                           ZV_PROGRAM_CATALOGUE (its _translations)
# zv_wait_exit PID [S]      waits for the process (a child of this shell) and sets ZV_EXIT_STATUS
#                           to its exit status (124 when it is still running after S seconds)
# zv_watch_windows FILE     writes every window the program shows to FILE, once each, in order of
#                           appearance ("ID TITLE"), leaving out popups, the titles listed in
#                           ZV_WATCH_IGNORE and, with ZV_WATCH_SKIP_UNNAMED=1, untitled windows
# zv_stop_watching
# zv_scenario_steps KIND FOLDER RECORD EXIT_KEY...   answers the program's dialogs for KIND:
#                           transfer, escape (Esc once RECORD holds two cuts; with
#                           ZV_ESCAPE_IN_CUT=N, while the keys of cut N go out), refused (the prompt,
#                           then "Error"), unusable ("Error" after the chooser), cancelled, or
#                           started (up to the prompt); the folder through $ZV_CHOOSE_FOLDER
#                           (default zv_choose_folder) in the chooser titled $ZV_CHOOSER_TITLE
#                           (default: the catalogue's title), "Exit" with EXIT_KEY...; with
#                           ZV_TIMELINE_KEYS set, answers the timeline chooser with those keys
#                           before the prompt; with ZV_WRITE_LAYOUT=FILE, presses the prompt's
#                           "Write layout file" once and, once the files are in ZV_WRITE_LAYOUT_DIR,
#                           writes their names and the editor's cuts so far to FILE (zv_write_layout);
#                           fails when a dialog did not appear or did not take its answer
# zv_show_run WORKDIR RECORD WINDOWS STATUS   prints the console, the record, the windows, the status
# $ZV_WELCOME_TITLE         the welcome box's title, with the version from CMakeLists.txt
#
# Waits for windows last up to ZV_PATIENCE seconds (default 20), longer ones a multiple of it.
#
# Needs ZV_PROGRAM (start_setup), ZV_EDITOR (rehearsal_editor) and ZV_TRANSLATIONS (the
# _translations folder) for the last three.

ZV_PIDS=()
# The welcome box's title, with the version of project() in CMakeLists.txt.
ZV_WELCOME_TITLE=$(python3 "$(dirname "${BASH_SOURCE[0]}")/checker.py" welcome)

zv_log() { printf '[harness] %s\n' "$*" >&2; }

zv_session_start() {
  local dir=$1 attempt
  mkdir -p "$dir/config/glib-2.0/settings" "$dir/runtime"
  chmod 700 "$dir/runtime"
  # The folder chooser opens in the working directory, where a typed location navigates.
  printf '[org/gtk/settings/file-chooser]\nstartup-mode=%s\n' "'cwd'" >"$dir/config/glib-2.0/settings/keyfile"
  export GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime"
  export NO_AT_BRIDGE=1 GTK_A11Y=none LC_ALL=C.UTF-8
  unset WAYLAND_DISPLAY

  # A server that cannot be reached, which happens when the lowest free display number still
  # belongs to a session that is shutting down, keeps its number until the session ends, so
  # that the next try gets another.
  for attempt in 1 2 3; do
    zv_display_start "$dir" && break
    zv_log "display attempt $attempt failed"
    [ "$attempt" -lt 3 ] || return 1
  done
  if [ "${ZV_READ_DIALOGS:-}" = 1 ]; then
    zv_bus_start "$dir" || return 1
    unset NO_AT_BRIDGE GTK_A11Y
  fi
}

# Tries COMMAND... every tenth of a second until it succeeds; fails after TENTHS tries or as soon
# as process PID has ended (an empty PID watches none): zv_await TENTHS PID COMMAND...
zv_await() {
  local tenths=$1 pid=$2 waited=0
  shift 2
  until "$@"; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -gt "$tenths" ] && return 1
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then return 1; fi
  done
}

# Makes DIR refuse new files; fails when the read-only mount cannot be made (a chmod that fails
# ends the script). Root writes through any mode bits, so for root it is a read-only bind mount
# (in the caller's mount namespace).
zv_make_read_only() {
  if [ "$(id -u)" -eq 0 ]; then
    mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"
  else
    chmod a-w "$1" || { zv_log "cannot make $1 read-only"; exit 1; }
  fi
}

zv_root_reachable() { xprop -root >/dev/null 2>&1; }
zv_window_manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id' >/dev/null; }

zv_display_start() {
  local dir=$1
  : >"$dir/display.txt"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display.txt" >"$dir/xvfb.log" 2>&1 &
  ZV_PIDS+=($!)
  zv_await 100 "${ZV_PIDS[-1]}" test -s "$dir/display.txt" ||
    { zv_log "Xvfb did not start: $(cat "$dir/xvfb.log")"; return 1; }
  export DISPLAY=":$(head -n1 "$dir/display.txt")"
  zv_await 50 "" zv_root_reachable || { zv_log "Xvfb on $DISPLAY cannot be reached"; return 1; }
  zv_log "Xvfb on $DISPLAY"

  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  ZV_PIDS+=($!)
  zv_await 100 "${ZV_PIDS[-1]}" zv_window_manager_up ||
    { zv_log "openbox did not start: $(cat "$dir/openbox.log")"; return 1; }
}

# A session bus of the desktop's own. The accessibility bus and its registry, which the first
# program with a bridge asks for, are started by it and end with it.
zv_bus_start() {
  local dir=$1
  : >"$dir/bus.txt"
  dbus-daemon --session --nofork --print-address=3 3>"$dir/bus.txt" >"$dir/bus.log" 2>&1 &
  ZV_PIDS+=($!)
  zv_await 50 "${ZV_PIDS[-1]}" test -s "$dir/bus.txt" ||
    { zv_log "the session bus did not start: $(cat "$dir/bus.log")"; return 1; }
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/bus.txt")
}

zv_read_dialog() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/dialog_text.py" "${ZV_PATIENCE:-20}" >"$1" ||
    { zv_log "the dialog's text could not be read"; return 1; }
}

zv_session_stop() {
  local i pid
  for ((i = ${#ZV_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${ZV_PIDS[i]}
    kill "$pid" 2>/dev/null || continue
    zv_await 50 "" zv_exited "$pid" || kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  ZV_PIDS=()
}

# The title as a POSIX extended regular expression that matches only itself.
zv_title_pattern() {
  printf '^%s$' "$(printf '%s' "$1" | sed -e 's/[][\.*^$+?(){}|/]/\\&/g')"
}

zv_wait_window() {
  local title=$1 limit=${2:-${ZV_PATIENCE:-20}}
  ZV_FOUND_WINDOW=
  if ! zv_await $((limit * 10)) "" zv_find_window "$(zv_title_pattern "$title")"; then
    zv_log "no window titled \"$title\" within ${limit}s"
    return 1
  fi
  printf '%s\n' "$ZV_FOUND_WINDOW"
}

# Sets ZV_FOUND_WINDOW to a visible window whose title matches PATTERN, other than those in
# ZV_SKIP_WINDOWS; fails when there is none.
zv_find_window() {
  local id
  for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    case " ${ZV_SKIP_WINDOWS:-} " in *" $id "*) continue ;; esac
    ZV_FOUND_WINDOW=$id
    return 0
  done
  return 1
}

# What tells that the program went on: its console and its set of visible windows. A wx dialog
# can stay on the screen after it has been answered while the program runs no event loop, so
# "the dialog went away" alone does not tell.
zv_progress() {
  [ -n "${ZV_PROGRAM_PID:-}" ] || return 0
  stat -c %s "${ZV_PROGRAM_CONSOLE:-/dev/null}" 2>/dev/null
  xdotool search --onlyvisible --pid "$ZV_PROGRAM_PID" 2>/dev/null | sort | tr '\n' ' '
  [ "$(ps -o stat= -p "$ZV_PROGRAM_PID" 2>/dev/null | cut -c1)" = Z ] && echo exited
  kill -0 "$ZV_PROGRAM_PID" 2>/dev/null || echo gone
}

# Waits up to S seconds until window ID is gone or the program has gone on from MARK.
zv_wait_answered() {
  zv_await $((${3:-4} * 10)) "" zv_answered "$1" "$2"
}
zv_answered() { ! zv_visible "$1" || [ "$(zv_progress)" != "$2" ]; }

zv_visible() { xwininfo -id "$1" 2>/dev/null | grep 'Map State: IsViewable' >/dev/null; }

zv_focus() {
  local id=$1
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
  # GTK needs a moment after mapping before its focus widget takes keys.
  sleep 0.3
}

zv_answer() {
  local title=$1 id attempt mark
  shift
  id=$(zv_wait_window "$title") || return 1
  for attempt in 1 2 3; do
    zv_focus "$id"
    mark=$(zv_progress)
    xdotool key --delay 80 "$@"
    zv_wait_answered "$id" "$mark" && return 0
    zv_log "\"$title\" still open after $*, attempt $attempt"
  done
  return 1
}

# The files the prompt's "Write layout file" writes are all in: the CSV comes last.
zv_layout_written() { ls "$ZV_WRITE_LAYOUT_DIR" 2>/dev/null | grep -q '^fcpxml_mc_cut_transfer_[0-9]*_cuts\.csv$'; }

# "Write layout file" is made just before OK, which has the focus: Shift+Tab reaches it, Space
# presses it, and the prompt stays open. Then FILE gets the exports in the folder, one a line, and
# "cuts N", the cuts the editor has made by then.
zv_write_layout() {
  local title=$1 record=$2 id
  id=$(zv_wait_window "$title") || return 1
  zv_focus "$id"
  xdotool key --delay 80 shift+Tab space
  zv_await $((${ZV_PATIENCE:-20} * 10)) "$ZV_PROGRAM_PID" zv_layout_written ||
    { zv_log "no layout file in $ZV_WRITE_LAYOUT_DIR"; return 1; }
  {
    ls "$ZV_WRITE_LAYOUT_DIR" | grep '^fcpxml_mc_cut_transfer_[0-9]*[._]'
    echo "cuts $(grep -c ' cut ' "$record")"
  } >"$ZV_WRITE_LAYOUT"
}

zv_choose_folder() {
  local title=$1 folder=$2 id attempt mark
  id=$(zv_wait_window "$title") || return 1
  for attempt in 1 2 3; do
    zv_focus "$id"
    mark=$(zv_progress)
    xdotool key ctrl+l
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 15 "${folder%/}/"
    sleep 0.3
    xdotool key Return
    if zv_wait_answered "$id" "$mark"; then
      # A path the program does not take as a folder (a key lost while typing) brings the
      # chooser back: type it again there, as a person would.
      sleep 0.5
      local again
      again=$(ZV_SKIP_WINDOWS="${ZV_SKIP_WINDOWS:-} $id" zv_wait_window "$title" 1 2>/dev/null) || return 0
      zv_log "the folder chooser came back, attempt $attempt"
      id=$again
      continue
    fi
    zv_log "the folder chooser is still open, attempt $attempt"
  done
  return 1
}

zv_answer_exit() {
  local limit=${1:-60} id mark
  shift || true
  # GTK's buttons read "Exit", "Open Log", with "Open Log" focused: Shift+Tab moves back to "Exit".
  [ $# -gt 0 ] || set -- shift+Tab Return
  id=$(zv_wait_window "${ZV_FINISH_TITLE:-Finished}" "$limit") || return 1
  [ -z "${ZV_FINISH_TEXT:-}" ] || "${ZV_READ_DIALOG:-zv_read_dialog}" "$ZV_FINISH_TEXT" || return 1
  zv_focus "$id"
  mark=$(zv_progress)
  xdotool key --delay 200 "$@"
  zv_wait_answered "$id" "$mark" 5
}

zv_start_editor() {
  local mode=$1 record=$2 title=${3:-EDIUS}
  "$ZV_EDITOR" --mode "$mode" --record "$record" --title "$title" &
  ZV_PIDS+=($!)
  ZV_EDITOR_PID=$!
  if ! ZV_EDITOR_WINDOW=$(zv_wait_window "$title" 30); then
    kill -0 "$ZV_EDITOR_PID" 2>/dev/null || zv_log "the rehearsal editor has exited"
    return 1
  fi
}

zv_start_program() {
  local workdir=$1 install=${2:-} program=$ZV_PROGRAM folder=$1
  if [ -n "$install" ]; then
    # A copy, not a link: the program finds its catalogue beside its resolved path.
    mkdir -p "$install"
    cp "$ZV_PROGRAM" "$install/start_setup"
    program=$install/start_setup
    folder=$install
  fi
  rm -rf "$folder/_translations"
  cp -r "$ZV_TRANSLATIONS" "$folder/_translations"
  (cd "$workdir" && exec "$program") >"$folder/console.txt" 2>"$folder/stderr.txt" </dev/null &
  ZV_PROGRAM_PID=$!
  ZV_PROGRAM_CONSOLE=$folder/console.txt
  ZV_PROGRAM_CATALOGUE=$folder/_translations
  ZV_PIDS+=($ZV_PROGRAM_PID)
}

zv_wait_exit() {
  local pid=$1 limit=${2:-60}
  if ! zv_await $((limit * 10)) "" zv_exited "$pid"; then
    ZV_EXIT_STATUS=124
    return 0
  fi
  ZV_EXIT_STATUS=0
  wait "$pid" || ZV_EXIT_STATUS=$?
}

# An exited child that is not reaped yet still answers kill -0: ps tells it is a zombie.
zv_exited() { ! kill -0 "$1" 2>/dev/null || [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" = Z ]; }

# The rehearsal editor's RECORD holds at least N cuts.
zv_has_cuts() { [ "$(grep -c ' cut ' "$1")" -ge "$2" ]; }

# The rehearsal editor has taken a key of cut N of this run, after the cut before it: the check
# for an Esc before cut N is behind, the one before the next cut still ahead.
zv_in_cut() {
  awk -v made=$(($2 - 1)) '/ cut /{cuts++; next} cuts >= made && / key [^ ]+ down /{found=1; exit}
    END{exit !found}' "$1"
}

zv_watch_windows() {
  local file=$1
  (
    declare -A seen
    while kill -0 "$ZV_PROGRAM_PID" 2>/dev/null; do
      for id in $(xdotool search --onlyvisible --pid "$ZV_PROGRAM_PID" 2>/dev/null); do
        [ -z "${seen[$id]:-}" ] || continue
        seen[$id]=1
        # Popups (the location entry's completions, menus) are no dialogs.
        xwininfo -id "$id" 2>/dev/null | grep 'Override Redirect State: yes' >/dev/null && continue
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        [ -n "$name" ] || [ -z "${ZV_WATCH_SKIP_UNNAMED:-}" ] || continue
        case " ${ZV_WATCH_IGNORE:-} " in *" $name "*) continue ;; esac
        printf '%s %s\n' "$id" "$name" >>"$file"
      done
      sleep 0.1
    done
  ) &
  ZV_WATCHER=$!
}

zv_stop_watching() {
  [ -n "${ZV_WATCHER:-}" ] || return 0
  # The last windows are in after a moment.
  sleep 0.3
  kill "$ZV_WATCHER" 2>/dev/null
  wait "$ZV_WATCHER" 2>/dev/null
  ZV_WATCHER=
}

zv_scenario_steps() {
  local kind=$1 folder=$2 record=$3 patience=${ZV_PATIENCE:-20} failed=0 chooser first
  shift 3
  chooser=${ZV_CHOOSER_TITLE:-$(python3 "$(dirname "${BASH_SOURCE[0]}")/checker.py" text \
    "$ZV_PROGRAM_CATALOGUE" "Choose folder contain FCPXML")}
  step() { "$@" || { zv_log "step failed: $*"; failed=1; }; }

  # A cold start on a loaded machine can take a while.
  zv_wait_window "$ZV_WELCOME_TITLE" $((patience * 3)) >/dev/null || return 1
  step zv_answer "$ZV_WELCOME_TITLE" Return
  if [ "$kind" = cancelled ]; then
    step zv_answer "$chooser" Escape
    return $failed
  fi
  step "${ZV_CHOOSE_FOLDER:-zv_choose_folder}" "$chooser" "$folder"
  case $kind in
    unusable) step zv_answer Error Return; return $failed ;;
  esac
  if [ -n "${ZV_TIMELINE_KEYS:-}" ]; then
    # shellcheck disable=SC2086 # the keys are words
    step zv_answer "$(python3 "$(dirname "${BASH_SOURCE[0]}")/checker.py" text "$ZV_PROGRAM_CATALOGUE" \
      "Choose the timeline")" $ZV_TIMELINE_KEYS
  fi
  if [ "$kind" = export-only ]; then
    # OK has the focus and takes Enter; Tab moves on to "Export only", Space presses it.
    step zv_answer "Please read carefully" Tab space
    step zv_answer_exit $((patience * 3)) "$@"
    return $failed
  fi
  if [ -n "${ZV_WRITE_LAYOUT:-}" ]; then
    step zv_write_layout "Please read carefully" "$record"
    # The focus is on "Write layout file", where Enter would press it again: Tab back to OK.
    step zv_answer "Please read carefully" Tab Return
  else
    step zv_answer "Please read carefully" Return
  fi
  case $kind in
    transfer) step zv_answer_exit $((patience * 3)) "$@" ;;
    escape)
      if [ -n "${ZV_ESCAPE_IN_CUT:-}" ]; then
        # A cut lasts 0.7 s: an Esc in its first keys stops the transfer right after it.
        zv_await $((patience * 15)) "" zv_in_cut "$record" "$ZV_ESCAPE_IN_CUT" || true
      else
        # Esc once the editor has taken two cuts: the transfer stops before a later one.
        zv_await $((patience * 15)) "" zv_has_cuts "$record" 2 || true
      fi
      xdotool key Escape
      # "You click ESC, exit now." first, then the finish dialog, both titled "Stopped".
      first=$(zv_wait_window Stopped $((patience * 3 / 2))) || failed=1
      step zv_answer Stopped Return
      ZV_FINISH_TITLE=Stopped ZV_SKIP_WINDOWS=$first step zv_answer_exit $((patience * 3 / 2)) "$@"
      ;;
    refused) step zv_answer Error Return ;;
    started) ;;
    *) zv_log "unknown steps $kind"; return 1 ;;
  esac
  return $failed
}

zv_show_run() {
  local workdir=$1 record=$2 windows=$3 status=$4
  echo "--- console"
  cat "${ZV_PROGRAM_CONSOLE:-$workdir/console.txt}"
  echo "--- record"
  grep -v ' key ' "$record" | head -n 40
  echo "--- windows"
  cat "$windows" 2>/dev/null
  echo "--- exit status $status"
}
