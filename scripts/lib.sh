# Shared by the scripts: source it from bash, after setting $stage_prefix (the script's name).
#
# stage TEXT      prints "PREFIX: TEXT (N s)" with the time since the previous stage (or since
#                 the script started), to stderr with stage_to_stderr=1; with stage_total=1 it
#                 adds the time since the start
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
