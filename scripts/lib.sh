# Shared by the scripts: source it from bash, after setting $stage_prefix (the script's name).
#
# stage TEXT      prints "PREFIX: TEXT (N s)" with the time since the previous stage (or since
#                 the script started), to stderr with stage_to_stderr=1; with stage_total=1 it
#                 adds the time since the start
#
# Sourcing it also sets the error trap: under `set -e`, a command that ends the script (a
# failing command inside $(...), a pipeline under pipefail or a function included) first prints
# "PREFIX: failed: SCRIPT line N: COMMAND (status S)" to stderr, so that no stage ends silently.
stage_started=$(date +%s)
stage_start=$stage_started

stage() {
  local now line
  now=$(date +%s)
  line="${stage_prefix:-$(basename "$0")}: $1 ($((now - stage_start)) s"
  [ "${stage_total:-}" != 1 ] || line="$line, $((now - stage_started)) s in all"
  line="$line)"
  if [ "${stage_to_stderr:-}" = 1 ]; then echo "$line" >&2; else echo "$line"; fi
  stage_start=$now
}

# Bash runs the ERR trap exactly where `set -e` would end the script; without -e it does nothing.
zv_error_trap() {
  local status=$1 command=$2 script=${BASH_SOURCE[1]:-$0} line=${BASH_LINENO[0]}
  [[ $- == *e* ]] || return 0
  [ -z "${root:-}" ] || script=${script#"$root/"}
  echo "${stage_prefix:-$(basename "$0")}: failed: $script line $line: $command (status $status)" >&2
  exit "$status"
}
# -E: functions, command substitutions and subshells inherit the trap.
set -E
trap 'zv_error_trap "$?" "$BASH_COMMAND"' ERR
