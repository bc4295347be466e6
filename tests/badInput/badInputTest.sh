#!/usr/bin/env bash
# Bad input to korvelan-headless, and to the desktop program's options and
# --replay: every case ends with exit status 1 and one line on standard error,
# the line it is expected to be, and nothing written that was asked for.
#   badInputTest.sh KORVELAN-HEADLESS [KORVELAN]
set -uo pipefail
headless=$1
korvelan=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

# Short, so that no message has cause to cut the paths it names.
work=$(mktemp -d /tmp/kbad.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

# expect NAME STATUS LINE COMMAND...: the command ends with STATUS and writes
# LINE, and only that line, to standard error.
expect() {
  local name=$1 status=$2 line=$3
  shift 3
  "$@" >out.txt 2>err.txt
  local got=$?
  local lines
  lines=$(wc -l <err.txt)
  if [ "$got" -ne "$status" ] || [ "$lines" -ne $((status == 0 ? 0 : 1)) ] ||
    [ "$(cat err.txt)" != "$line" ]; then
    echo "FAIL $name: status $got (wanted $status), standard error:"
    sed 's/^/  | /' err.txt
    [ -n "$line" ] && echo "  wanted: $line"
    failures=$((failures + 1))
  fi
}

mkdir folder
printf '0 text dump.txt\n' >dump.script
printf '\xEF\xBB\xBF# a byte-order mark first\n0 text bom.txt\n' >bom.script
printf '10 key a\n20 \033[2J\033]0;owned\007 a\n' >escape.script
printf '10 key a\n20 jump\n' >badLine.script
printf 'retrace off\n10 key a\n' >header.script
printf '@100 check {"timeMs":"\033[31m"}\n@200 end\n' >check.script
truncate -s $((64 * 1024 * 1024 + 1)) large.script
H=korvelan-headless

expect "$H: a folder as the script" 1 "$H: cannot read folder: it is a directory" "$headless" folder
expect "$H: a device without end" 1 "$H: /dev/zero is larger than 64 MB" "$headless" /dev/zero
expect "$H: a script over 64 MB" 1 "$H: large.script is larger than 64 MB" "$headless" large.script
expect "$H: a missing script" 1 "$H: cannot read none: No such file or directory" "$headless" none
expect "$H: a bad line" 1 "$H: badLine.script: line 2: unknown action 'jump'" \
  "$headless" badLine.script
expect "$H: escape sequences in a line" 1 \
  "$H: escape.script: line 2: unknown action '\\x1B[2J\\x1B]0;owned\\x07'" "$headless" escape.script
expect "$H: escape sequences in a recorded check" 1 \
  "$H: line 1: the program took another course than recorded (timeMs: recorded \"\\x1B[31m\", now 0.084)" \
  "$headless" check.script
expect "$H: a byte-order mark" 0 "" "$headless" bom.script
[ -s bom.txt ] || { echo "FAIL $H: the script after a byte-order mark did not run"; failures=$((failures + 1)); }
expect "$H: no script" 1 "$H: no script given (korvelan-headless --help)" "$headless" --no-mouse
expect "$H: two scripts" 1 "$H: one script only, not also bom.script" "$headless" dump.script bom.script
expect "$H: an unknown option" 1 "$H: unknown option --bogus (korvelan-headless --help lists them)" \
  "$headless" --bogus dump.script
expect "$H: an unknown option with an escape" 1 \
  "$H: unknown option --\\x1B[31m (korvelan-headless --help lists them)" \
  "$headless" $'--\e[31m' dump.script
expect "$H: a missing value" 1 "$H: --out needs a value" "$headless" dump.script --out
for time in ' 1:00:00' '01:-0:00' '24:00:00' '1:00:00' '01:00:00 ' '01:00'; do
  expect "$H: --time-of-day '$time'" 1 \
    "$H: --time-of-day takes HH:MM:SS from 00:00:00 to 23:59:59, not '$time'" \
    "$headless" --time-of-day "$time" dump.script
done
expect "$H: a repeated flag" 1 "$H: --no-mouse given twice" "$headless" --no-mouse --no-mouse dump.script
expect "$H: a repeated value" 1 "$H: --out given twice" "$headless" --out a --out b dump.script
expect "$H: an option against the header" 1 \
  "$H: header.script: its header says how the machine is switched on; leave out the option" \
  "$headless" --no-retrace header.script
expect "$H: a speaker log in a missing folder" 1 \
  "$H: --speaker-log none/speaker.log: cannot write in its folder: No such file or directory" \
  "$headless" --speaker-log none/speaker.log dump.script
expect "$H: a speaker log under a file" 1 \
  "$H: --speaker-log dump.script/speaker.log: cannot write in its folder: Not a directory" \
  "$headless" --speaker-log dump.script/speaker.log dump.script
expect "$H: a speaker log that is a folder" 1 "$H: --speaker-log folder: it is a directory" \
  "$headless" --speaker-log folder dump.script
[ -e dump.txt ] && { echo "FAIL $H: a run went ahead though its speaker log could not be written"; failures=$((failures + 1)); }
mkdir taken.txt
printf '0 text taken.txt\n' >taken.script
expect "$H: a dump onto a folder" 1 "$H: line 1: cannot write ./taken.txt: Is a directory" \
  "$headless" taken.script
[ -d taken.txt ] && [ -z "$(ls -A taken.txt)" ] && [ -z "$(ls | grep 'taken.txt.')" ] ||
  { echo "FAIL $H: a failed dump left something behind"; failures=$((failures + 1)); }
# The notice's chime: a speaker log to standard output is the file's log, and
# one that cannot be written there says so.
printf '100 end\n' >chime.script
"$headless" --speaker-log chime.log chime.script && "$headless" --speaker-log - chime.script >chime.out &&
  [ -s chime.log ] && cmp -s chime.log chime.out ||
  { echo "FAIL $H: the speaker log on standard output is not the file's"; failures=$((failures + 1)); }
expect "$H: a speaker log to a full standard output" 1 \
  "$H: cannot write the speaker log to standard output: No space left on device" \
  sh -c '"$0" --speaker-log - chime.script >/dev/full' "$headless"
expect "$H: --help" 0 "" "$headless" --help
grep -q '^usage: korvelan-headless' out.txt || { echo "FAIL $H: --help gave no usage"; failures=$((failures + 1)); }
"$headless" >out.txt 2>err.txt
[ $? -eq 1 ] && grep -q '^usage: korvelan-headless' err.txt ||
  { echo "FAIL $H: no arguments gave no usage and exit status 1"; failures=$((failures + 1)); }

if [ -n "$korvelan" ]; then
  # A recording is read, and refused, before any window opens: no display is needed.
  K=korvelan
  desktop() { env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$korvelan" "$@"; }
  expect "$K: a folder to replay" 1 "$K: cannot read folder: it is a directory" desktop --replay folder
  expect "$K: a device without end" 1 "$K: /dev/zero is larger than 64 MB" desktop --replay /dev/zero
  expect "$K: a recording over 64 MB" 1 "$K: large.script is larger than 64 MB" \
    desktop --replay large.script
  expect "$K: a missing recording" 1 "$K: cannot read none: No such file or directory" \
    desktop --replay none
  expect "$K: a bad line" 1 "$K: badLine.script: line 2: unknown action 'jump'" \
    desktop --replay badLine.script
  expect "$K: escape sequences in a line" 1 \
    "$K: escape.script: line 2: unknown action '\\x1B[2J\\x1B]0;owned\\x07'" \
    desktop --replay escape.script
  expect "$K: --replay twice" 1 "$K: --replay given twice" \
    desktop --replay badLine.script --replay badLine.script
  expect "$K: an unknown option" 1 "$K: unknown option --bogus (korvelan --help lists them)" \
    desktop --bogus
  # The recording is opened once the window is up, so this case needs a display.
  if command -v xvfb-run >/dev/null; then
    export LSAN_OPTIONS="suppressions=$here/../desktop/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    expect "$K: a recording into a missing folder" 1 \
      "$K: cannot write none/session.rec.part: No such file or directory" \
      xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" env SDL_AUDIODRIVER=dummy \
      "$korvelan" --record none/session.rec
  else
    echo "badInputTest: xvfb-run is missing (Debian's xvfb, xauth): the --record case is left out"
  fi
fi

[ $failures -eq 0 ] && echo "badInputTest: every case refused with one line"
[ $failures -eq 0 ]
