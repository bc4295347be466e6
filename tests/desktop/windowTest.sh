#!/usr/bin/env bash
# The desktop program in a real window on a virtual X server: real key presses
# and a mouse click through xdotool, the window's pixels compared with the
# headless program's frames around the same moment, the sound captured by
# SDL's disk audio driver and checked for pitch and length; then the options,
# the settings remembered between runs, a click in the letterbox, typed text
# with the right Alt key, the notices in the title, the screenshot and text
# page in the pictures folder, the enhanced keyboard's keys, and sessions
# recorded and ended by Ctrl-C, by closing the window and by SIGHUP and
# SIGTERM, each replayed headless to its check.
#   windowTest.sh KORVELAN KORVELAN-HEADLESS GRAB-WINDOW CLOSE-WINDOW COMPARE-FRAMES SOUND-CHECK
#                 WORK-DIR [--smoke]
# With --smoke, for a build too slow to keep time (the sanitizers), only this:
# the window opens, shows the notice page's frame, takes a key and closes
# cleanly, with the key in its recording.
set -uo pipefail
korvelan=$1 headless=$2 grab=$3 close=$4 compare=$5 soundCheck=$6 work=$7 mode=${8:-}
[ -z "$mode" ] || [ "$mode" = --smoke ] || { echo "windowTest: unknown mode '$mode'"; exit 2; }

# Under the leak checker the desktop's libraries keep what they allocated.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
# The player's folders are the test's own: settings, and pictures in a
# folder the desktop's user-dirs.dirs names.
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME/Bilder" "$XDG_CONFIG_HOME"
echo 'XDG_PICTURES_DIR="$HOME/Bilder"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
settings=$XDG_CONFIG_HOME/korvelan/settings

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

source "$here/virtualDisplay.sh"
startVirtualDisplay 140 199

# Starts the game, with SDL's render driver $2 if given and the options after
# it; its window id in $window. The OpenGL driver is unloaded before the leak
# checker looks, leaving allocations it cannot name: that run goes without it.
start() {
  local name=$1 driver=${2:-} asan=${ASAN_OPTIONS:-}
  shift $(($# < 2 ? $# : 2))
  [ -n "$driver" ] && asan="$asan${asan:+:}detect_leaks=0"
  ASAN_OPTIONS=$asan SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" SDL_DISKAUDIODELAY=11 \
    SDL_RENDER_DRIVER=$driver "$korvelan" "$@" >"$name.out" 2>"$name.err" &
  gamePid=$!
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^KORVELAN$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window appeared ($name)"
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

# Window pixels against the reference frames in a folder ($3: --integer for
# whole pixels); a slow build gets a few seconds to get there.
check() {
  for _ in $(seq 10); do
    if "$grab" "$window" "$1.png" 2>"$1.grab" &&
      "$compare" ${3:+"$3"} "$1.png" "$2"/*.png >"$1.compare"; then
      cat "$1.compare"
      return
    fi
    sleep 0.4
  done
  cat "$1.grab" "$1.compare" 2>/dev/null
  fail "the window does not show the frame ($1)"
}

# The window's title, within a few seconds, matching the pattern $1.
titled() {
  for _ in $(seq 20); do
    title=$(xdotool getwindowname "$window" 2>/dev/null)
    [[ $title =~ $1 ]] && return
    sleep 0.2
  done
  fail "the title is '$title', not like '$1'"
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

# The recording $1.rec, replayed headless to its check; $2 says how its session ended.
replayed() {
  grep -q ' check {' "$1.rec" || fail "the recording of the session ended by $2 has no state check"
  "$headless" "$1.rec" >"$1.replay" 2>&1 ||
    { cat "$1.replay"; fail "the session ended by $2 does not replay headless to its check"; }
  echo "the session ended by $2 replays headless to its check"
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

# The notice page, the one picture that stands still, is the one compared:
# each reference frame costs the sanitizers' build a moment to read.
if [ "$mode" = --smoke ]; then
  echo "== smoke: the window opens, shows the notice, takes a key and closes"
  {
    for t in $(seq 300 50 1300); do echo "$t shot notice/$t.png"; done
    echo "1400 end"
  } >smoke.script
  "$headless" --out smoke smoke.script >/dev/null || fail "the headless program failed (smoke)"
  start smoke '' --record "$work/smoke.rec"
  sleep 1.2
  check notice smoke/notice
  key e
  sleep 1.5
  "$close" "$window" || fail "cannot ask the window to close"
  ended "closing the window (smoke)"
  grep -q ' key e$' smoke.rec || fail "the key is not in the recording: $(cat smoke.rec)"
  echo "windowTest: all right (smoke)"
  exit 0
fi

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
"$soundCheck" ega.raw 48000 >sound.txt
soundStatus=$?
grep -E '^(chime|flash)' sound.txt
[ $soundStatus -eq 0 ] || { cat sound.txt; fail "the sound is not right"; }

# The way a graphics card scales the picture (OpenGL, emulated here).
echo "== CGA, in a wide window, scaled through OpenGL"
xdotool mousemove 0 0
reference cga c 150
start cga opengl --record "$work/ctrlc.rec"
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
replayed ctrlc Ctrl-C

# A session played at real speed with real keys and clicks, recorded: a few
# menu changes, a 4 x 4 game with a move by mouse and the rest by the
# demonstration, to its verdict. Replayed headless it ends in the state the
# window had and on the window's last picture, and twice the same way; replayed
# in the window it reaches the same state again.
echo "== a recorded session, replayed"
xdotool mousemove 0 0
start record '' --record "$work/session.rec"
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
[ -s session.rec ] || fail "no recording was written"
replayed session "closing the window"
echo "recording: $(wc -l <session.rec) lines, $(wc -c <session.rec) bytes"
# The same recording with pictures taken through its last second (after its
# last input and its check), as the window's picture was taken a moment
# before it closed.
awk '/^@[0-9]+ end/{t=substr($1,2)+0; for(c=t-1193182;c<=t;c+=11932) if(c>last) printf "@%d shot last/%d.png\n",c,c} /^@[0-9]+ (key|mouse|check)/{last=substr($1,2)+0} {print}' \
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
start replay '' --replay "$work/session.rec"
for _ in $(seq 60); do
  grep -q 'the replay reached\|took another course' replay.err && break
  sleep 0.5
done
"$close" "$window" || fail "cannot ask the replaying window to close"
ended "closing the replaying window"
grep -q 'the replay reached the recorded state' replay.err || {
  cat replay.err
  fail "the window's replay did not reach the recorded state"
}
echo "the window's replay reached the recorded state"

echo "== options that open no window"
grep -qx 'window 1000x540' "$settings" || fail "the resized window is not remembered: $(cat "$settings")"
rm -f "$settings"
"$korvelan" --help >help.out 2>help.err || fail "--help failed"
grep -q -- '--scale sharp|integer' help.out || fail "--help does not list --scale"
"$korvelan" --version >version.out || fail "--version failed"
cat version.out
for bad in "--volume 101" "--window 100x100" "--scale smooth" "--display x" "--bogus" "--record" \
  "--mute --sound" "--volume=5 --volume 6"; do
  # shellcheck disable=SC2086
  "$korvelan" $bad >bad.out 2>bad.err
  status=$?
  [ $status -eq 1 ] || fail "'$bad' ends with status $status, not 1"
  [ "$(wc -l <bad.err)" -eq 1 ] && [ ! -s bad.out ] || fail "'$bad' does not give one line: $(cat bad.err)"
done
cat bad.err
xdotool search --name '^KORVELAN' >/dev/null 2>&1 && fail "an option that is wrong opened a window"
[ -e "$settings" ] && fail "an option that is wrong wrote the settings"

# The board from the typed-ahead EGA answer, the pointer held at the
# picture's left edge at the height of D3.
echo "== a click in the letterbox, in a window and with the sound as asked"
{
  echo "100 key e"
  echo "2000 key Space"
  echo "2000 mouse 0 97"
  for t in $(seq 2500 50 6500); do echo "$t shot letterbox/$t.png"; done
  echo "6600 end"
} >letterbox.script
"$headless" --out letterbox letterbox.script >/dev/null || fail "the headless program failed (letterbox)"
start letterbox '' --display e --window 1000x500 --mute --volume 30
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "${WIDTH}x$HEIGHT" = 1000x500 ] || fail "--window 1000x500 gave ${WIDTH}x$HEIGHT"
sleep 2
key space
sleep 1.5
windowPoint 176 97 350
xdotool mousemove --window "$window" 40 $pointY
sleep 0.2
xdotool mousedown 1
sleep 0.15
xdotool mouseup 1
sleep 1
check letterbox letterbox/letterbox
key Scroll_Lock
titled '^KORVELAN - sound on$'
key F12
titled '^KORVELAN - screenshot korvelan-[0-9-]*\.png$'
shot=$(ls "$HOME"/Bilder/korvelan-*.png 2>/dev/null | head -1)
[ -n "$shot" ] || fail "no screenshot in the pictures folder: $(cat letterbox.out)"
"$compare" "$shot" letterbox/letterbox/*.png >screenshot.compare || { cat screenshot.compare; fail "the screenshot is not the picture"; }
head -c 24 "$shot" | od -An -tx1 | tr -d ' \n' | grep -q '00000500000003c0$' ||
  fail "the screenshot is not 1280 x 960"
echo "the screenshot $(basename "$shot") is the picture at 1280 x 960"
# Last, as the pointer moves in the picture when the window changes size.
key F11
titled '^KORVELAN - fullscreen$'
key F11
titled '^KORVELAN - in a window$'
"$close" "$window" || fail "cannot ask the window to close"
ended "closing the window (letterbox)"
grep -qx 'window 1000x500' "$settings" && grep -qx 'volume 30' "$settings" &&
  grep -qx 'mute no' "$settings" && grep -qx 'scale sharp' "$settings" ||
  fail "the settings are not remembered: $(cat "$settings")"

# The order form, typed on with the right Alt key held: in a German layout,
# where it is AltGr, "@{[" with Q, 7 and 8; in the US layout, where it is a
# real Alt, the PC's Alt codes of Q and M (scan codes 10h and 32h, which the
# form shows as its characters).
echo "== remembered settings, whole pixels, AltGr and Alt, and the text page"
# The menu's frame twinkles: the window's answer to the display question is
# typed ahead at once, and frames are taken all through the seconds the
# window's menu may be looked at.
{
  echo "0 key e"
  for t in $(seq 1000 27 7000); do echo "$t shot menu/$t.png"; done
  echo "7000 key Esc"
  echo "8500 key Space"
  echo "9000 key Space"
  echo "9500 type @{["
  echo "9600 key Alt-Q Alt-M"
  echo "10000 text form.txt"
  echo "10100 end"
} >form.script
"$headless" --out form form.script >/dev/null || fail "the headless program failed (form)"
typed=$(printf '@{[\u25ba2')
grep -qF "$typed" form/form.txt || fail "the headless order form does not show $typed"
start form '' --display e --scale integer
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "${WIDTH}x$HEIGHT" = 1000x500 ] || fail "the remembered window size gave ${WIDTH}x$HEIGHT"
sleep 2
check menu-integer form/menu --integer
key Escape
sleep 1.5
key space
sleep 0.5
key space
sleep 0.5
# The server keeps a layout only while a client is connected: the game is.
setxkbmap de || fail "no German layout"
sleep 0.3
xdotool windowfocus --sync "$window"
for k in q 7 8; do xdotool key "ISO_Level3_Shift+$k"; done
setxkbmap us || fail "no US layout"
sleep 0.3
for k in q m; do xdotool key "Alt_R+$k"; done
sleep 0.5
key Print
titled '^KORVELAN - text in korvelan-[0-9-]*\.txt$'
page=$(ls "$HOME"/Bilder/korvelan-*.txt 2>/dev/null | head -1)
[ -n "$page" ] || fail "no text page in the pictures folder: $(cat form.out)"
grep -q "saved as $page" form.out || fail "standard output does not say where the text is: $(cat form.out)"
diff <(sed -e '$a\' "$page") <(sed -e '$a\' form/form.txt) >form.diff || { cat form.diff; fail "the text page differs from the headless program's"; }
echo "the text page $(basename "$page") shows $typed as the headless program does"
"$close" "$window" || fail "cannot ask the window to close"
ended "closing the window (form)"
grep -qx 'scale integer' "$settings" || fail "the scale is not remembered: $(cat "$settings")"

# The enhanced keyboard's keys typed for real, as the headless program gets
# them by name: on the board Alt+Esc is no Esc, so the game goes on; on the
# order form, which shows every code as its character, Ctrl with keypad 7 and
# with the grey Up, Ctrl+PrtSc, Alt with ";", Ctrl+Tab, Alt with keypad Enter,
# Ctrl with keypad -, Alt held over keypad 6 and 5 ("A"), "é" sent as text on
# the US layout and "§" from the German Shift+3; F12 stays the window's.
echo "== the enhanced keyboard's keys"
{
  echo "100 key e"
  echo "2000 key Space"
  echo "3000 key Alt-Esc"
  echo "3500 key Esc"
  echo "5000 key Esc"
  echo "6500 key Space"
  echo "7000 key Space"
  echo "7500 key Ctrl-KP7 Ctrl-Up Ctrl-PrtSc Alt-; Ctrl-Tab Alt-KPEnter Ctrl-KP- 41h:00h 82h:00h 15h:04h"
  echo "8000 text keys.txt"
  echo "8100 end"
} >keys.script
"$headless" --out keys keys.script >/dev/null || fail "the headless program failed (keys)"
typed=$(printf "w\u00ecr'\u00f6\u00aa\u00c4A\u00e9\u00a7")
grep -qF "$typed" keys/keys.txt || fail "the headless order form does not show $typed"
start keys '' --display e
sleep 2
key space
sleep 1
key alt+Escape
sleep 0.5
key Escape
sleep 1.5
key Escape
sleep 1.5
key space
sleep 0.5
key space
sleep 0.5
xdotool windowfocus --sync "$window"
key ctrl+KP_Home ctrl+Up ctrl+Print alt+semicolon ctrl+Tab alt+KP_Enter ctrl+KP_Subtract
xdotool keydown Alt_L key KP_Right KP_Begin keyup Alt_L
xdotool type "$(printf '\u00e9')"
setxkbmap de || fail "no German layout"
sleep 0.3
xdotool key shift+3
setxkbmap us || fail "no US layout"
sleep 0.3
key F12
titled '^KORVELAN - screenshot korvelan-[0-9-]*\.png$'
key Print
titled '^KORVELAN - text in korvelan-[0-9-]*\.txt$'
page=$(ls -t "$HOME"/Bilder/korvelan-*.txt 2>/dev/null | head -1)
diff <(sed -e '$a\' "$page") <(sed -e '$a\' keys/keys.txt) >keys.diff || { cat keys.diff; fail "the keys typed in the window differ from the headless program's"; }
echo "the order form shows $typed in the window as the headless program does"
"$close" "$window" || fail "cannot ask the window to close"
ended "closing the window (keys)"

# A window asked larger than the screen, a settings file with a bad line and
# CRLF line ends, and a recorded session ended by a signal.
echo "== SIGHUP and SIGTERM, a window too large, a bad settings line"
for signal in HUP TERM; do
  printf '# mine\r\nvolume 300\r\nmute yes\r\n' >"$settings"
  start "$signal" '' --record "$work/$signal.rec" --window 16384x16384
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" -le 1024 ] && [ "$HEIGHT" -le 768 ] || fail "--window 16384x16384 gave ${WIDTH}x$HEIGHT"
  sleep 1
  key e
  sleep 0.5
  kill -"$signal" $gamePid
  ended "SIG$signal"
  replayed "$signal" "SIG$signal"
  grep -v '^CRITICAL' "$signal.err" >"$signal.lines"
  [ "$(wc -l <"$signal.lines")" -eq 2 ] && grep -q "line 2: 'volume 300' is not a setting" "$signal.lines" &&
    grep -q -- '--window 16384x16384 is larger than the desktop' "$signal.lines" ||
    fail "the bad settings line and the window's size: $(cat "$signal.err")"
  grep -qx '# mine' "$settings" && grep -qx 'volume 300' "$settings" && grep -qx 'mute yes' "$settings" &&
    grep -qx 'window 1024x768' "$settings" && grep -qx 'volume 50' "$settings" ||
    fail "the settings are not kept after SIG$signal: $(cat "$settings")"
done
cat HUP.lines
echo "windowTest: all right"
