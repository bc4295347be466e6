#!/usr/bin/env bash
# Runs one scenario script through korvelan-headless and compares its outputs
# with the golden files in the folder of the script's name beside it.
#   runScenario.sh HEADLESS COMPARE tests/scenarios/NAME.script [--variant V] [OPTION...]
# OPTIONs go to korvelan-headless before the script's own (the sanitizer run
# gives --check-board).
# The script's first line may give options: "# options: --no-mouse --time-of-day 23:59:50".
# A script that runs in several forms names each in a comment line,
# "# variant Cga: display=c row3=57", and writes ${display} and ${row3} where
# the forms differ; the form V then runs with its values, compared with the
# golden files in NAMEV/.
# Outputs: the script's shot/text/vram files, speaker.log (always) and
# state.jsonl (the `state` lines, when there are any).
# KORVELAN_ACCEPT=1 makes the actual outputs the new golden files.
set -euo pipefail
headless=$1
compare=$2
script=$3
shift 3
name=$(basename "$script" .script)
variant=
if [ "${1:-}" = --variant ]; then
  variant=$2
  shift 2
fi
golden=$(dirname "$script")/$name$variant

options=("$@")
first=$(head -n 1 "$script")
if [[ $first =~ ^#[[:space:]]*options:(.*)$ ]]; then
  read -r -a own <<<"${BASH_REMATCH[1]}"
  options+=("${own[@]}")
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/korvelan-$name.XXXXXX")
trap 'rm -rf "$out"' EXIT

text=$(<"$script")
if [ -n "$variant" ]; then
  values=$(sed -n "s/^# variant $variant: *//p" "$script")
  if [ -z "$values" ]; then
    echo "scenario $name: no variant $variant" >&2
    exit 1
  fi
  for pair in $values; do
    text=${text//"\${${pair%%=*}}"/${pair#*=}}
  done
  name=$name$variant
fi
if [[ $text == *'${'* ]]; then
  echo "scenario $name: a value is left unset: $(grep -o '\${[^}]*}' <<<"$text" | head -n 1)" >&2
  exit 1
fi
printf '%s\n' "$text" >"$out/$name.script"

mkdir -p "$out/files"
if ! "$headless" "${options[@]}" --out "$out/files" --speaker-log "$out/files/speaker.log" \
    "$out/$name.script" >"$out/files/state.jsonl"; then
  echo "scenario $name: korvelan-headless failed" >&2
  exit 1
fi
[ -s "$out/files/state.jsonl" ] || rm "$out/files/state.jsonl"
"$compare" "$golden" "$out/files"
