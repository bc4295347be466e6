#!/usr/bin/env bash
# The Windows programs under Wine: the unit tests built for Windows, every
# scenario script through korvelan-headless.exe against the same golden files
# as on Linux, and korvelan.exe in a window on a virtual X server, where a key
# and a click reach the game and the session it records replays with the
# Linux korvelan-headless to the same state and the window's last picture.
# Skips with a message where Wine cannot run.
#   wineTest.sh WINDOWS-BUILD-DIR LINUX-BUILD-DIR WORK-DIR
set -uo pipefail
windows=$(realpath "$1") linux=$(realpath "$2") work=$(realpath -m "$3")
source=$(cd "$(dirname "$0")/../.." && pwd)
skip() { echo "wineTest: skipped: $*"; exit 0; }
fail() { echo "wineTest: $*"; exit 1; }

command -v wine >/dev/null || skip "Wine is not installed (Debian's wine64)"
# The Wine folder is made once and kept in the build tree: making it is most
# of Wine's start.
export WINEPREFIX=$windows/wine-prefix WINEARCH=win64 WINEDEBUG=-all
# No offer to install Mono or Gecko: the programs need neither. A program
# that crashes ends with its fault reported rather than waiting in Wine's
# debugger.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

xvfbPid='' gamePid=''
cleanup() {
  [ -n "$gamePid" ] && kill "$gamePid" 2>/dev/null
  [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null
  wineserver -k 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# Wine's desktop process takes the display it first starts with: the virtual
# X server comes first.
source "$source/tests/desktop/virtualDisplay.sh"
startVirtualDisplay 200 259

headlessExe=$windows/src/hosts/headless/korvelan-headless.exe
timeout 300 wine "$headlessExe" --version >wine-start.out 2>wine-start.err ||
  skip "Wine cannot run korvelan-headless.exe here: $(tail -n 1 wine-start.err)"
grep -q '^korvelan-headless ' wine-start.out || fail "korvelan-headless.exe --version says '$(cat wine-start.out)'"
# One Wine server for the whole test, rather than one started for each
# program: a program that starts while the last one's server is ending loses
# its connection to it ("wine client error ... Connection reset by peer"). A
# server already running cannot be made to stay, so the first program's server
# is waited out before the lasting one starts. Wine finds its server through
# TMPDIR, so nothing below changes TMPDIR.
wineserver -w
wineserver -p || fail "cannot start a lasting Wine server (wineserver -p)"

echo "== the zip"
zip=$(ls "$windows"/korvelan-*-win64.zip)
folder=$(basename "$zip" .zip)
listed=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
expected="$folder/LICENSE.txt $folder/README.txt $folder/korvelan-headless.exe $folder/korvelan.exe "
[ "$listed" = "$expected" ] || fail "the zip holds $listed, not $expected"
grep -q 'Bolkhovityanov' <(unzip -p "$zip" "$folder/LICENSE.txt") || fail "the licence lacks the fonts' notice"
unzip -q "$zip" -d unpacked
# Run from a folder of its own, with nothing of the build beside it.
[ "$(cd unpacked && timeout 60 wine "$folder/korvelan-headless.exe" --version | tr -d '\r')" = \
  "$(tr -d '\r' <wine-start.out)" ] || fail "the unpacked korvelan-headless.exe does not run"
echo "zip: $(basename "$zip"), $(stat -c %s "$zip") bytes, runs where it is unpacked"

echo "== the unit tests built for Windows"
passed=0
for test in "$windows"/tests/unit_*.exe; do
  name=$(basename "$test" .exe)
  timeout 120 wine "$test" --gtest_brief=1 >"$name.log" 2>&1 ||
    { cat "$name.log"; fail "$name fails under Wine"; }
  count=$(sed -n 's/.*PASSED.* \([0-9]*\) tests\?\..*/\1/p' "$name.log")
  echo "$name: ${count:-?} passed"
  passed=$((passed + ${count:-0}))
done

echo "== the scenarios through korvelan-headless.exe"
cat >headless-wine <<WRAPPER
#!/bin/sh
exec timeout 120 wine "$headlessExe" "\$@"
WRAPPER
chmod +x headless-wine
# One line a run: the script and its variant, if it has any.
for script in "$source"/tests/scenarios/*.script; do
  variants=$(sed -n 's/^# variant \([A-Za-z0-9]*\):.*/\1/p' "$script")
  if [ -z "$variants" ]; then
    echo "$script"
  else
    for variant in $variants; do echo "$script --variant $variant"; done
  fi
done >scenarios.list
if ! xargs -P "$(($(nproc) < 6 ? $(nproc) : 6))" -L 1 \
  "$source/tools/runScenario.sh" "$work/headless-wine" "$linux/tests/scenarios/compareScenario" \
  <scenarios.list >scenarios.log 2>&1; then
  cat scenarios.log
  fail "a scenario gives other outputs on Windows than its golden files"
fi
echo "scenarios: $(wc -l <scenarios.list) runs, every output as on Linux"
passed=$((passed + $(wc -l <scenarios.list)))

echo "== korvelan.exe in a window"
# A windowed program, yet what it says reaches where it is sent.
version=$(timeout 60 wine "$windows/src/hosts/sdl/korvelan.exe" --version 2>&1 | tr -d "\r")
[ "$version" = "korvelan $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows/CMakeCache.txt")" ] ||
  fail "korvelan.exe --version says '$version'"

# The settings and pictures go into the Wine folder's own user folders.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/session.raw" \
  wine "$windows/src/hosts/sdl/korvelan.exe" --record "$work/session.rec" >window.out 2>window.err &
gamePid=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^KORVELAN$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { cat window.err; fail "no window appeared"; }
key() { xdotool key --window "$window" "$@"; }
# The display question, the menu (board 4 x 4), the game: a stone placed by a
# click on B1's square, then the demonstration to the verdict.
sleep 1.5
key e
sleep 1.5
key minus minus minus minus
sleep 0.5
key space
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window")"
w=$WIDTH h=$HEIGHT
if [ $((w * 3)) -ge $((h * 4)) ]; then ph=$h pw=$(((h * 4 + 1) / 3)); else pw=$w ph=$(((w * 3 + 2) / 4)); fi
# The board's cell at pointer pixel (200, 150) of the 640 x 350 mode.
xdotool mousemove --window "$window" $(((w - pw) / 2 + 401 * pw / 1280)) $(((h - ph) / 2 + 301 * ph / 700))
sleep 0.3
xdotool click 1
sleep 1.5
key a
sleep 8
"$linux/tests/desktop/grabWindow" "$window" last.png || fail "cannot take the window's picture"
"$linux/tests/desktop/closeWindow" "$window" || fail "cannot ask the window to close"
for _ in $(seq 100); do
  kill -0 $gamePid 2>/dev/null || break
  sleep 0.1
done
kill -0 $gamePid 2>/dev/null && fail "korvelan.exe did not end when its window was closed"
wait $gamePid
status=$?
gamePid=
[ $status -eq 0 ] || { cat window.err; fail "korvelan.exe ended with status $status"; }
[ -s session.rec ] || fail "korvelan.exe wrote no recording"
grep -q '^@[0-9]* key e$' session.rec || { cat session.rec; fail "the key e did not reach the game"; }
grep -q '^@[0-9]* mouse [0-9]* [0-9]* 1$' session.rec || { cat session.rec; fail "the click did not reach the game"; }
check=$(sed -n 's/^@[0-9]* check //p' session.rec)
[[ $check == *'"boardColumns":4'* ]] || fail "the game's board is not 4 x 4 after the keys: $check"
# Replayed with pictures taken through its last second, as the window's was
# taken a moment before it closed.
awk '/^@[0-9]+ end/{t=substr($1,2)+0; for(c=t-1193182;c<=t;c+=11932) if(c>last) printf "@%d shot last/%d.png\n",c,c} /^@[0-9]+ (key|mouse|check)/{last=substr($1,2)+0} {print}' \
  session.rec >session-shot.rec
"$linux/src/hosts/headless/korvelan-headless" session-shot.rec >replay.out 2>replay.err ||
  { cat replay.err; fail "the Linux korvelan-headless did not reach the state recorded on Windows"; }
"$linux/tests/desktop/compareFrames" last.png last/*.png >last.compare ||
  { cat last.compare; fail "the Linux replay does not end on the Windows window's last picture"; }
echo "window: the keys and the click reached the game; its recording replays on Linux to the same state"
echo "window: $(cat last.compare)"
passed=$((passed + 1))
echo "wineTest: $passed passed"
