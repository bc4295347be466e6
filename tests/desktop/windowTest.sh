#!/usr/bin/env bash
# The desktop program in a real window on a virtual X server: real key presses
# and a mouse click through xdotool, the window's pixels compared with the
# headless program's frames around the same moment, the sound captured by
# SDL's disk audio driver and checked for pitch and length.
#   windowTest.sh KORVELAN KORVELAN-HEADLESS GRAB-WINDOW CLOSE-WINDOW COMPARE-FRAMES SOUND-CHECK
#                 WORK-DIR [--pitch-only]
# A build too slow to keep time (the sanitizers) has its sound checked for
# pitch only.
set -uo pipefail
korvelan=$1 headless=$2 grab=$3 close=$4 compare=$5 soundCheck=$6 work=$7 soundCheckMode=${8:-}

for tool in Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "windowTest: $tool is missing (Debian's xvfb, xdotool, x11-utils)"; exit 1; }
done
# Under the leak checker the desktop's libraries keep what they allocated.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

xvfbPid=''
gamePid=''
cleanup() {
  [ -n "$gamePid" ] && kill "$gamePid" 2>/dev/null
  [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null
  [ -n "$gamePid" ] && wait "$gamePid" 2>/dev/null
  [ -n "$xvfbPid" ] && wait "$xvfbPid" 2>/dev/null
}
trap cleanup EXIT
fail() { echo "windowTest: $*"; exit 1; }

# A display number nobody uses: no socket and no lock file, and the server
# taking it (two tests may look at once; the loser tries the next one).
for display in $(seq 140 199); do
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >xvfb.log 2>&1 &
  xvfbPid=$!
  for _ in $(seq 50); do
    kill -0 $xvfbPid 2>/dev/null || break
    if DISPLAY=:$display xdpyinfo >/dev/null 2>&1; then
      # Answered by our server, not by one that took the number a moment before.
      sleep 0.2
      kill -0 $xvfbPid 2>/dev/null && break 2
      break
    fi
    sleep 0.1
  done
  kill $xvfbPid 2>/dev/null; wait $xvfbPid 2>/dev/null; xvfbPid=''
done
[ -n "$xvfbPid" ] || fail "no virtual X server could be started"
export DISPLAY=:$display
# The desktop pointer stays off the window until the test moves it there.
xdotool mousemove 0 0

# Starts the game, with SDL's render driver $2 if given; its window id in $window.
# The OpenGL driver is unloaded before the leak checker looks, leaving
# allocations it cannot name: that run goes without it.
start() {
  local asan=${ASAN_OPTIONS:-}
  [ -n "${2:-}" ] && asan="$asan${asan:+:}detect_leaks=0"
  ASAN_OPTIONS=$asan SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$1.raw" SDL_DISKAUDIODELAY=11 \
    SDL_RENDER_DRIVER=${2:-} "$korvelan" >"$1.out" 2>"$1.err" &
  gamePid=$!
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^KORVELAN$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window appeared ($1)"
}

# The game's end, within 5 s, with exit status 0.
ended() {
  for _ in $(seq 50); do
    kill -0 $gamePid 2>/dev/null || break
    sleep 0.1
  done
  kill -0 $gamePid 2>/dev/null && fail "the game did not end ($1)"
  wait $gamePid
  local status=$?
  gamePid=
  [ $status -eq 0 ] || fail "the game ended with status $status ($1)"
}

key() { xdotool key --window "$window" "$@"; }

# Window pixels against the reference frames in a folder; a slow build gets a
# few seconds to get there.
check() {
  for _ in $(seq 10); do
    if "$grab" "$window" "$1.png" 2>"$1.grab" && "$compare" "$1.png" "$2"/*.png >"$1.compare"; then
      cat "$1.compare"
      return
    fi
    sleep 0.4
  done
  cat "$1.grab" "$1.compare" 2>/dev/null
  fail "the window does not show the frame ($1)"
}

# Window position over pointer pixel (x, y) of a mode with `rows` pointer rows.
windowPoint() {
  local x=$1 y=$2 rows=$3 w h pw ph px py
  eval "$(xdotool getwindowgeometry --shell "$window")"
  w=$WIDTH h=$HEIGHT
  if [ $((w * 3)) -ge $((h * 4)) ]; then ph=$h pw=$(((h * 4 + 1) / 3)); else pw=$w ph=$(((w * 3 + 2) / 4)); fi
  px=$(((w - pw) / 2)) py=$(((h - ph) / 2))
  pointX=$((px + (2 * x + 1) * pw / 1280)) pointY=$((py + (2 * y + 1) * ph / (2 * rows)))
}

# The headless frames: the same keys and mouse at their times, with frames
# taken all through the moments the window is looked at.
reference() {
  local script=$1.script
  {
    for t in $(seq 300 50 1300); do echo "$t shot notice/$t.png"; done
    echo "1500 key $2"
    for t in $(seq 1600 27 6100); do echo "$t shot menu/$t.png"; done
    echo "6500 key Space"
    echo "6500 mouse 600 $3"
    for t in $(seq 7500 50 10000); do echo "$t shot board/$t.png"; done
    echo "10100 end"
  } >"$script"
  "$headless" --out "$1" "$script" >/dev/null || fail "the headless program failed ($1)"
}

echo "== no display"
DISPLAY=:$((display + 1000)) "$korvelan" >nodisplay.out 2>nodisplay.err
status=$?
[ $status -eq 1 ] || fail "without a display the status is $status, not 1"
[ "$(wc -l <nodisplay.err)" -eq 1 ] || fail "without a display stderr is not one line: $(cat nodisplay.err)"
cat nodisplay.err

echo "== EGA, in the default window"
reference ega e 300
start ega
sleep 1.2
check notice ega/notice
key e
sleep 1.5
check menu-ega ega/menu
key space
sleep 1.5
windowPoint 600 300 350
xdotool mousemove --window "$window" $pointX $pointY
sleep 0.5
check board-ega ega/board
# A click on D3, then the computer's reply with its four flash tones.
windowPoint 176 97 350
xdotool mousemove --window "$window" $pointX $pointY
sleep 0.2
xdotool mousedown 1
sleep 0.15
xdotool mouseup 1
sleep 2.5
"$close" "$window" || fail "cannot ask the window to close"
ended "closing the window"
"$soundCheck" ega.raw 48000 ${soundCheckMode:+"$soundCheckMode"} >sound.txt
soundStatus=$?
grep -E '^(chime|flash)' sound.txt
[ $soundStatus -eq 0 ] || { cat sound.txt; fail "the sound is not right"; }

# The way a graphics card scales the picture (OpenGL, emulated here).
echo "== CGA, in a wide window, scaled through OpenGL"
xdotool mousemove 0 0
reference cga c 150
start cga opengl
sleep 1.2
key c
sleep 1.5
check menu-cga cga/menu
key space
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1000 540
sleep 1.5
windowPoint 600 150 200
xdotool mousemove --window "$window" $pointX $pointY
sleep 0.5
check board-cga-wide cga/board
key ctrl+c
ended "Ctrl-C"

echo "== SIGTERM"
start term
sleep 1
kill -TERM $gamePid
ended "SIGTERM"
echo "windowTest: all right"
