#!/usr/bin/env bash
# The project's version is written once, in CMakeLists.txt's project(): the
# manual pages, the package's changelog and the AppStream releases take it
# from there at configure time. Fails where any of them says another.
#   checkVersion.sh SOURCE-DIR BUILD-DIR VERSION
set -uo pipefail
source=$1 build=$2 version=$3
failures=0
fail() {
  echo "checkVersion: $*"
  failures=$((failures + 1))
}

for page in "$build"/man/*.6; do
  [ -e "$page" ] || { fail "no manual page in $build/man"; break; }
  grep -q "^\.TH .* \"korvelan $version\" " "$page" || fail "$(basename "$page") is not of version $version"
done
for page in "$source"/docs/man/*.6; do
  grep -q '^\.TH .* "korvelan @PROJECT_VERSION@" ' "$page" ||
    fail "$(basename "$page") writes its version itself; its .TH line takes @PROJECT_VERSION@"
done

changelog=$build/packaging/changelog
[ "$(head -n 1 "$changelog" 2>/dev/null | sed -n 's/^korvelan (\([^-)]*\)-[^)]*).*/\1/p')" = "$version" ] ||
  fail "the changelog's newest entry is not of version $version"
head -n 1 "$source/packaging/changelog.in" | grep -q '(@PROJECT_VERSION@-' ||
  fail "packaging/changelog.in's newest entry writes its version itself"

metainfo=$build/src/hosts/sdl/korvelan.metainfo.xml
if [ -e "$metainfo" ]; then
  newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | sed 's/.*"\(.*\)"/\1/')
  [ "$newest" = "$version" ] || fail "the AppStream data's newest release is ${newest:-none}, not $version"
fi

[ $failures -eq 0 ] && echo "checkVersion: every place says $version"
[ $failures -eq 0 ]
