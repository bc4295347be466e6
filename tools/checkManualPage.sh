#!/usr/bin/env bash
# A program's --help and its manual page name the same options, and its
# --version names the project's version.
#   checkManualPage.sh PROGRAM PAGE VERSION
set -uo pipefail
program=$1 page=$2 version=$3
name=$(basename "$program")
fail() { echo "checkManualPage: $name: $*"; exit 1; }

"$program" --version | grep -qx "$name $version" || fail "--version does not say '$name $version'"
help=$("$program" --help) || fail "--help failed"
fromHelp=$(grep -o -- '--[a-z-]*' <<<"$help" | sort -u)
# Options in the page are the bold names of its OPTIONS section, written \-\-name.
fromPage=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | grep -E '^\.B[IR]? ' |
  grep -o -- '\\-\\-[a-z\\-]*' | sed 's/\\//g' | sort -u)
[ -n "$fromPage" ] || fail "no options in $page"
if [ "$fromHelp" != "$fromPage" ]; then
  diff <(echo "$fromHelp") <(echo "$fromPage") | sed 's/^</  only in --help:/; s/^>/  only in the page:/'
  fail "--help and $(basename "$page") differ"
fi
grep -q "\"korvelan $version\"" "$page" || fail "$(basename "$page") is not of version $version"
echo "checkManualPage: $name: $(wc -l <<<"$fromHelp") options, version $version"
