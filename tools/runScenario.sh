#!/usr/bin/env bash
# Runs one scenario script through korvelan-headless and compares its outputs
# with the golden files in the folder of the script's name beside it.
#   runScenario.sh HEADLESS COMPARE tests/scenarios/NAME.script [OPTION...]
# OPTIONs go to korvelan-headless before the script's own (the sanitizer run
# gives --check-board).
# The script's first line may give options: "# options: --no-mouse --time-of-day 23:59:50".
# Outputs: the script's shot/text/vram files, speaker.log (always) and
# state.jsonl (the `state` lines, when there are any).
# KORVELAN_ACCEPT=1 makes the actual outputs the new golden files.
set -euo pipefail
headless=$1
compare=$2
script=$3
shift 3
name=$(basename "$script" .script)
golden=$(dirname "$script")/$name

options=("$@")
first=$(head -n 1 "$script")
if [[ $first =~ ^#[[:space:]]*options:(.*)$ ]]; then
  read -r -a own <<<"${BASH_REMATCH[1]}"
  options+=("${own[@]}")
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/korvelan-$name.XXXXXX")
trap 'rm -rf "$out"' EXIT

mkdir -p "$out/files"
if ! "$headless" "${options[@]}" --out "$out/files" --speaker-log "$out/files/speaker.log" \
    "$script" >"$out/files/state.jsonl"; then
  echo "scenario $name: korvelan-headless failed" >&2
  exit 1
fi
[ -s "$out/files/state.jsonl" ] || rm "$out/files/state.jsonl"
"$compare" "$golden" "$out/files"
