#!/usr/bin/env bash
# What the scenario comparer reports for state lines that differ: the first
# differing key and each differing board row, on whole lines however long.
#   compareScenarioTest.sh COMPARE
set -euo pipefail
compare=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/korvelan-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0

# Runs the comparer on one golden and one actual state.jsonl; the report
# must contain every expected line.
check() {  # name, golden lines, actual lines, expected report lines...
  local name=$1 golden=$2 actual=$3
  shift 3
  rm -rf "$work/golden" "$work/actual"
  mkdir -p "$work/golden" "$work/actual"
  printf '%s\n' "$golden" >"$work/golden/state.jsonl"
  printf '%s\n' "$actual" >"$work/actual/state.jsonl"
  local report
  if report=$("$compare" "$work/golden" "$work/actual"); then
    echo "$name: the comparer found no difference"
    fail=1
    return
  fi
  for expected in "$@"; do
    if ! grep -qxF -- "$expected" <<<"$report"; then
      echo "$name: no line '$expected' in:"
      echo "$report"
      fail=1
    fi
  done
}

long=$(printf '"pad%d":0,' $(seq 1 40))
state() {  # iqLevel, board rows as a JSON array body
  echo "{\"timeMs\":5.000,$long\"iqLevel\":$1,\"whiteScore\":4,\"board\":[$2]}"
}

check "a number far along the line" \
  "$(state 2 '"....","..W.","..B.","...."')" \
  "$(state 1 '"....","..W.","..B.","...."')" \
  "MISMATCH $work/golden/state.jsonl: line 1: first differing key iqLevel: golden 2, actual 1"

check "the board" \
  "$(printf '%s\n' "$(state 2 '"....","....","....","...."')" "$(state 2 '"....","..W.","..B.","...."')")" \
  "$(printf '%s\n' "$(state 2 '"....","....","....","...."')" "$(state 2 '"....","..WW","..W.","...."')")" \
  "MISMATCH $work/golden/state.jsonl: line 2: first differing key board" \
  "    board row 2: golden ..W., actual ..WW" \
  "    board row 3: golden ..B., actual ..W."

check "a key missing" \
  '{"timeMs":1.000,"iqLevel":2}' \
  '{"timeMs":1.000}' \
  "MISMATCH $work/golden/state.jsonl: line 1: key iqLevel missing from actual"

check "a longer board" \
  "$(state 2 '"..","W."')" \
  "$(state 2 '"..","W.","B."')" \
  "MISMATCH $work/golden/state.jsonl: line 1: first differing key board" \
  "    board row 3: golden (none), actual B."

long_text=$(printf 'x%.0s' $(seq 1 300))
check "a line that is no state" "${long_text}a" "${long_text}b" \
  "    golden: ${long_text}a" "    actual: ${long_text}b"

[ $fail -eq 0 ] && echo "compare: reports as expected"
exit $fail
