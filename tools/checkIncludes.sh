#!/usr/bin/env bash
# Holds the layering of src/: arrows point down only.
#   rules/     includes nothing of the other game folders
#   computer/  only rules/, screen/, devices/
#   pc/        nothing of the game or the hosts
#   only screen/, devices/ and the hosts include pc/
#   only hosts/sdl includes SDL, only hosts/web Emscripten; nothing outside
#   hosts/ includes a host header
#   hosts/shared serves every host and includes none of them
#   server/ runs no machine: of the rest only hosts/shared, and only it Boost,
#   but for the desktop's one network file (hosts/sdl/onlineConnection.cpp)
set -u
root=${1:-$(dirname "$0")/..}
cd "$root/src" || exit 2
fail=0
check() {  # folder, forbidden include pattern, reason[, file left out]
  local hits
  hits=$(grep -rnE ${4:+--exclude="$4"} "^\s*#\s*include\s*[<\"]($2)" "$1" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "layering: $3"
    echo "$hits"
    fail=1
  fi
}
check rules 'computer/|screen/|devices/|flow/|pc/|hosts/' "rules/ includes another game folder"
check computer 'flow/|pc/|hosts/' "computer/ reaches above or past its layer"
check screen 'flow/|computer/|hosts/' "screen/ reaches above its layer"
check devices 'flow/|computer/|screen/|hosts/' "devices/ reaches above its layer"
check flow 'pc/|hosts/' "flow/ reaches the machine or a host"
check pc 'rules/|computer/|screen/|devices/|flow/|hosts/' "pc/ includes game or host code"
check hosts/shared 'hosts/(sdl|web|headless)/' "hosts/shared/ reaches into one host"
for d in rules computer screen devices flow pc hosts/shared hosts/headless hosts/web; do
  check "$d" 'SDL' "only hosts/sdl includes SDL"
done
for d in rules computer screen devices flow pc hosts/shared hosts/headless hosts/sdl; do
  check "$d" 'emscripten' "only hosts/web includes Emscripten"
done
check server 'rules/|computer/|screen/|devices/|flow/|pc/|hosts/(sdl|web|headless)/' \
  "server/ reaches past the shared host layer"
for d in rules computer screen devices flow pc hosts/shared hosts/headless hosts/web; do
  check "$d" 'boost/' "only server/ includes Boost"
done
check hosts/sdl 'boost/' "the desktop's Boost is its network file's alone" onlineConnection.cpp
[ $fail -eq 0 ] && echo "layering: clean"
exit $fail
