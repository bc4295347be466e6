#!/usr/bin/env bash
# The computer's turn at level 2 on a crowded 19 x 19 board, natively, as the
# page builds it and as it would be without Asyncify: instructions a turn
# under callgrind (a run of 4 rounds less a run of 1, over 300 turns), which a
# shared machine does not disturb, then each program's own timing. Needs the
# release build (build/) and the web build (build-web/, tools/buildWeb.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
cmake --build build --target searchTiming >/dev/null
cmake --build build-web --target searchTiming searchTimingPlain >/dev/null
web=build-web/src/hosts/web
# One compiler and no background tiers, so the counts repeat.
node=(node --no-liftoff --no-wasm-tier-up --single-threaded)
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 |
    sed -n 's/.*refs: *//p' | tr -d ,
}
perTurn() {
  echo $((($(instructions "$@" 4) - $(instructions "$@" 1)) / 300))
}
native=$(perTurn build/bench/searchTiming)
page=$(perTurn "${node[@]}" $web/searchTiming.js)
plain=$(perTurn "${node[@]}" $web/searchTimingPlain.js)
echo "instructions a turn: native $native, page $page, page without Asyncify $plain"
echo "page / native $(echo "scale=2; $page / $native" | bc)," \
  "without Asyncify / native $(echo "scale=2; $plain / $native" | bc)"
echo "native:                $(build/bench/searchTiming)"
echo "page:                  $(node $web/searchTiming.js)"
echo "page without Asyncify: $(node $web/searchTimingPlain.js)"
