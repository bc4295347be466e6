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
options=()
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
    SDL_RENDER_DRIVER=${2:-} "$korvelan" ${options[@]+"${options[@]}"} >"$1.out" 2>"$1.err" &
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

# A session played at real speed with real keys and clicks, recorded: a few
# menu changes, a 4 x 4 game with a move by mouse and the rest by the
# demonstration, to its verdict. Replayed headless it ends in the state the
# window had and on the window's last picture, and twice the same way; replayed
# in the window it reaches the same state again.
echo "== a recorded session, replayed"
xdotool mousemove 0 0
options=(--record "$work/session.rec")
start record
sleep 1.2
key e
sleep 1.2
key minus minus minus minus F2
sleep 0.6
key space
sleep 1
windowPoint 200 150 350
xdotool mousemove --window "$window" $pointX $pointY
sleep 0.2
xdotool click 1
sleep 1.5
key a
sleep 9
"$grab" "$window" record-last.png || fail "cannot take the recorded window's picture"
"$close" "$window" || fail "cannot ask the window to close"
ended "closing the recorded window"
options=()
[ -s session.rec ] || fail "no recording was written"
grep -q ' check {' session.rec || fail "the recording has no state check"
echo "recording: $(wc -l <session.rec) lines, $(wc -c <session.rec) bytes"
# The same recording with pictures taken through its last second (after its
# last input), as the window's picture was taken a moment before it closed.
awk '/^@[0-9]+ check /{t=substr($1,2)+0; for(c=t-1193182;c<=t;c+=11932) if(c>last) printf "@%d shot last/%d.png\n",c,c} /^@[0-9]+ (key|mouse)/{last=substr($1,2)+0} {print}' \
  session.rec >session-shot.rec
for run in 1 2; do
  rm -rf last
  "$headless" --speaker-log "replay$run.log" session-shot.rec >"replay$run.out" 2>"replay$run.err" ||
    { cat "replay$run.err"; fail "the headless replay did not reach the recorded state"; }
  mv last "last$run"
done
diff -r last1 last2 >/dev/null && cmp -s replay1.log replay2.log ||
  fail "two headless replays of one recording differ"
"$compare" record-last.png last1/*.png >record-last.compare || {
  cat record-last.compare
  fail "the headless replay does not end on the window's last picture"
}
cat record-last.compare
options=(--replay "$work/session.rec")
start replay
for _ in $(seq 60); do
  grep -q 'the replay reached\|took another course' replay.err && break
  sleep 0.5
done
"$close" "$window" || fail "cannot ask the replaying window to close"
ended "closing the replaying window"
options=()
grep -q 'the replay reached the recorded state' replay.err || {
  cat replay.err
  fail "the window's replay did not reach the recorded state"
}
echo "the window's replay reached the recorded state"

echo "== SIGTERM"
start term
sleep 1
kill -TERM $gamePid
ended "SIGTERM"
echo "windowTest: all right"
