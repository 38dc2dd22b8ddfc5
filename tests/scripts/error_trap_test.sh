#!/usr/bin/env bash
# scripts/lib.sh's error trap: a command that ends a stage under `set -euo pipefail` prints the
# script, the line and the command before the script exits with its status; what `set -e` lets
# pass stays quiet (stderr empty). One row a case: name, body (line 5 of the stage script is the body's first
# line), expected status, expected text on stderr (empty: nothing).
set -euo pipefail
lib=$(cd "$(dirname "$0")/../../scripts" && pwd)/lib.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cases=(
  'plain|false|1|stage: failed: STAGE line 5: false (status 1)'
  'substitution|value=$(exit 3)|3|stage: failed: STAGE line 5: value=$(exit 3) (status 3)'
  'pipeline|yes \| head -n 1 >/dev/null|141|stage: failed: STAGE line 5: head -n 1 > /dev/null (status 141)'
  'function|step() {\n  ls /no/such/folder\n}\nstep|2|stage: failed: STAGE line 6: ls /no/such/folder (status 2)'
  'second line|true\ncat /no/such/file|1|stage: failed: STAGE line 6: cat /no/such/file (status 1)'
  'allowed failures|false \|\| true\nif false; then :; fi\n! true\nexit 0|0|'
)

failures=0
for row in "${cases[@]}"; do
  # "\|" in a row is a literal bar.
  IFS='|' read -r name body status expected <<<"${row//\\|/$'\x1f'}"
  body=${body//$'\x1f'/|} expected=${expected//$'\x1f'/|}
  script="$tmp/stage.sh"
  printf 'set -euo pipefail\nstage_prefix=stage\nsource %q\n# the body\n%b\n' "$lib" "$body" >"$script"
  got=0
  bash "$script" >"$tmp/out" 2>"$tmp/err" || got=$?
  expected=${expected//STAGE/$script}
  # The trap's line comes last, after what the failing command said itself.
  if [ -n "$expected" ]; then said=$(tail -n 1 "$tmp/err"); else said=$(cat "$tmp/err"); fi
  if [ "$got" -ne "$status" ]; then
    echo "FAIL $name: status $got, expected $status"
    failures=$((failures + 1))
  elif [ "$said" != "$expected" ]; then
    echo "FAIL $name: stderr"
    sed 's/^/    /' "$tmp/err"
    echo "  expected"
    echo "    $expected"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done
[ "$failures" -eq 0 ]
