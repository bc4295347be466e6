#!/usr/bin/env bash
# Builds KORVELAN and runs every test: the unit and scenario tests, the Debian
# package made, unpacked and run, the Windows programs cross-compiled and
# tested under Wine, the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, short fuzz runs of the whole program, of the
# script reader and of the server's rooms, the web page in headless Chromium
# and the format check. The desktop builds are those of CMakePresets.json.
# Installs the Debian packages it needs when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
need_packages $TEST_PACKAGES
need_npm

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

passed=0
# Each stage says how long the one before it took, so a slow stage shows.
stageName=
stageStart=$SECONDS
stage() {
  [ -n "$stageName" ] && echo "== $stageName: $((SECONDS - stageStart)) s"
  stageName=$1
  stageStart=$SECONDS
  [ -n "$1" ] && echo "== $1"
  return 0
}
# Runs ctest in a build folder and adds its passed tests to the total.
run_ctest() {
  local log
  log=$(mktemp)
  ctest --test-dir "$1" --output-on-failure -j "$jobs" | tee "$log"
  local count
  count=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log")
  rm -f "$log"
  passed=$((passed + ${count:-0}))
}

# The quick checks first, so a badly formatted or wrongly layered change fails
# in a second.
stage "format and layering"
tools/checkFormat.sh
tools/checkIncludes.sh .

stage "build and test"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
run_ctest build

# The page is built before the package, which ships it.
stage "the web page built"
tools/buildWeb.sh

stage "the Debian package"
tools/checkPackage.sh build build-web

# The Windows build and its Wine run need nothing of the stages after them:
# they run beside those stages, and their output is shown once they are done.
windowsLog=$(mktemp)
windowsStart=$SECONDS
# In a session of its own, so that a failing stage stops all of it.
# SDL 2, zlib and GoogleTest for Windows, and Wine's folder, are kept in
# build-windows/ from the first run on.
setsid bash -c 'tools/buildWindows.sh build-windows &&
  tests/windows/wineTest.sh build-windows/korvelan build build-windows/wineTest' \
  >"$windowsLog" 2>&1 &
windowsPid=$!
trap 'kill -- -"$windowsPid" 2>/dev/null || true' EXIT

stage "build and test with the sanitizers"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
run_ctest build-sanitize

stage "short fuzz run"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
tools/fuzz.sh build-fuzz "${KORVELAN_FUZZ_SECONDS:-30}"

stage "short fuzz run of the script and recording reader"
# The scenario scripts are its seeds; what it finds grows in fuzz-corpus-script/.
mkdir -p fuzz-corpus-script
cp tests/scenarios/*.script fuzz-corpus-script/
build-fuzz/fuzzScript -max_total_time="${KORVELAN_FUZZ_SCRIPT_SECONDS:-20}" -max_len=4096 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 fuzz-corpus-script

stage "short fuzz run of the server's rooms"
# Hand-written sessions are its seeds; what it finds grows in fuzz-corpus-rooms/.
mkdir -p fuzz-corpus-rooms
cp tests/fuzz/seedsRooms/* fuzz-corpus-rooms/
build-fuzz/tests/fuzz/fuzzRooms -max_total_time="${KORVELAN_FUZZ_ROOMS_SECONDS:-15}" \
  -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 fuzz-corpus-rooms

stage "the web page in headless Chromium"
# npm keeps its download cache in the build tree, like everything else.
npmCache="$PWD/build-web/npm-cache"
(cd tests/browser && npm ci --no-audit --no-fund --loglevel=error --cache "$npmCache")
log=$(mktemp)
KORVELAN_PAGE="$PWD/build-web/src/hosts/web/page" \
  KORVELAN_HEADLESS="$PWD/build/src/hosts/headless/korvelan-headless" \
  KORVELAN_COMPARE="$PWD/build/tests/desktop/compareFrames" \
  KORVELAN_SOUND_CHECK="$PWD/build/tests/desktop/soundCheck" \
  KORVELAN_SERVER="$PWD/build/src/server/korvelan-server" \
  KORVELAN_DESKTOP="$PWD/build/src/hosts/sdl/korvelan" \
  KORVELAN_WORK="$PWD/build-web/browserTest" \
  node --test --test-concurrency=1 tests/browser/browserTest.mjs tests/browser/onlineTest.mjs \
    tests/browser/desktopOnlineTest.mjs | tee "$log"
count=$(sed -n 's/^. pass \([0-9]*\)$/\1/p' "$log")
rm -f "$log"
passed=$((passed + ${count:-0}))

stage ""

echo "== Windows: cross-compiled, and tested under Wine (beside the stages above)"
windowsStatus=0
wait "$windowsPid" || windowsStatus=$?
trap - EXIT
cat "$windowsLog"
count=$(sed -n 's/^wineTest: \([0-9]*\) passed$/\1/p' "$windowsLog")
rm -f "$windowsLog"
echo "== Windows: cross-compiled, and tested under Wine: done $((SECONDS - windowsStart)) s after it began"
[ "$windowsStatus" -eq 0 ] || exit "$windowsStatus"
passed=$((passed + ${count:-0}))

echo "tests: $passed passed, 0 failed"
