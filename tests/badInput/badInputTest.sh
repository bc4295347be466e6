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
expect "$H: a device as the script" 1 "$H: cannot read /dev/zero: it is not a regular file" \
  "$headless" /dev/zero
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

# Hostile scripts: a script may come from anyone, and whatever it names, it
# writes inside the output folder or nothing at all, refused before the run.
# Every case runs under a timeout, since a FIFO that was waited on would hang.
mkdir -p out elsewhere
echo kept >elsewhere/victim
ln -s ../elsewhere out/folder-link
ln -s ../elsewhere/victim out/file-link
mkfifo out/fifo fifo fifo.script
hostile() { # NAME LINE SCRIPT-LINE [OPTION...]: the script's one line, refused
  local name=$1 line=$2 script=$3
  shift 3
  printf '%s\n' "$script" >hostile.script
  expect "$H: $name" 1 "$line" timeout 10 "$headless" "$@" --out out hostile.script
}
inside="is not a file in the output folder (a relative name without ..)"
hostile "an absolute dump" "$H: hostile.script: line 1: text: '$work/abs.txt' $inside" \
  "0 text $work/abs.txt"
hostile "a dump up the tree" "$H: hostile.script: line 1: shot: '../up.png' $inside" "0 shot ../up.png"
hostile "a dump up the tree from a folder" \
  "$H: hostile.script: line 1: vram: 'sub/../../up.vram' $inside" "0 vram sub/../../up.vram"
hostile "a dump onto a symbolic link" "$H: line 1: cannot write out/file-link: it is a symbolic link" \
  "0 text file-link"
hostile "a dump through a symbolic link" \
  "$H: line 1: cannot write out/folder-link/victim: it leads through the symbolic link folder-link" \
  "0 text folder-link/victim"
hostile "a dump through a symbolic link to a new folder" \
  "$H: line 1: cannot write out/folder-link/new/a.png: it leads through the symbolic link folder-link" \
  "0 shot folder-link/new/a.png"
hostile "a dump onto a FIFO" "$H: line 1: cannot write out/fifo: it is not a regular file" "0 text fifo"
hostile "a speaker log on a FIFO" \
  "$H: --speaker-log fifo: it is not a regular file (- writes the log to standard output)" \
  "0 text fine.txt" --speaker-log fifo
# Never the machine's own devices: a program that replaced them would break
# the machine (run as root). A device of this folder's own where root may make
# one, and a symbolic link to standard output as a shell gives it.
ln -s /proc/self/fd/1 stdout
hostile "a speaker log on a symbolic link" \
  "$H: --speaker-log stdout: it is a symbolic link (- writes the log to standard output)" \
  "0 text fine.txt" --speaker-log stdout
if mknod null c 1 3 2>/dev/null; then
  hostile "a speaker log on a device" \
    "$H: --speaker-log null: it is not a regular file (- writes the log to standard output)" \
    "0 text fine.txt" --speaker-log null
  [ -c null ] || { echo "FAIL $H: the device was replaced"; failures=$((failures + 1)); }
fi
expect "$H: a FIFO as the script" 1 "$H: cannot read fifo.script: it is not a regular file" \
  timeout 10 "$headless" fifo.script
[ "$(ls -A elsewhere)" = victim ] && [ "$(cat elsewhere/victim)" = kept ] && [ -p out/fifo ] &&
  [ -L out/file-link ] && [ -L stdout ] && [ -p fifo ] &&
  [ -z "$(ls -A out | grep -v -x -e folder-link -e file-link -e fifo)" ] &&
  [ ! -e abs.txt ] && [ ! -e up.png ] && [ ! -e up.vram ] ||
  { echo "FAIL $H: a hostile script wrote outside its folder or over a special file:" $(ls -A . elsewhere out); failures=$((failures + 1)); }
# Standard output through "-" is plainly meant: the log is written there.
printf '500 key e\n3000 end\n' >tune.script
"$headless" --speaker-log - tune.script >out.txt 2>err.txt && [ ! -s err.txt ] &&
  grep -q '^[0-9.]* [0-9]* on$' out.txt ||
  { echo "FAIL $H: --speaker-log - wrote no log to standard output"; failures=$((failures + 1)); }

# The script sent with a bug report that types a key on the order form and
# dumps the text page over the receiver's authorized_keys: the key file stays.
mkdir -p home/.ssh home/run
echo 'ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIKept the owner@home' >home/.ssh/authorized_keys
cp home/.ssh/authorized_keys keys.before
for target in ../.ssh/authorized_keys "$work/home/.ssh/authorized_keys"; do
  printf '100 key e\n2000 key Esc\n3500 key Space\n4000 key Space\n4500 type ssh-rsa AAAA attacker\n5000 text %s\n5100 end\n' \
    "$target" >bugReport.script
  (cd home/run && HOME="$work/home" timeout 10 "$headless" ../../bugReport.script >/dev/null 2>../../err.txt)
  status=$?
  if [ $status -ne 1 ] || ! cmp -s keys.before home/.ssh/authorized_keys ||
    [ "$(ls -A home/.ssh)" != authorized_keys ] || [ -n "$(ls -A home/run)" ]; then
    echo "FAIL $H: text $target: status $status, authorized_keys now:"
    sed 's/^/  | /' home/.ssh/authorized_keys err.txt
    failures=$((failures + 1))
  fi
done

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
  expect "$K: a device to replay" 1 "$K: cannot read /dev/zero: it is not a regular file" \
    desktop --replay /dev/zero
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
  expect "$K: a recording with dumps" 1 \
    "$K: dump.script: line 1: the window plays keys, mouse and checks; dumps need korvelan-headless" \
    desktop --replay dump.script
  expect "$K: a FIFO to replay" 1 "$K: cannot read fifo.script: it is not a regular file" \
    timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$korvelan" --replay fifo.script
  expect "$K: escape sequences in the name" 1 \
    "$K: cannot read \\x1B]0;owned\\x07.rec: No such file or directory" \
    desktop --replay $'\e]0;owned\a.rec'
  # A recording that cannot be written is refused before any window opens:
  # no display is needed.
  expect "$K: a recording into a missing folder" 1 \
    "$K: cannot write none/session.rec.part: No such file or directory" desktop --record none/session.rec
  expect "$K: a recording onto a folder" 1 "$K: cannot record to folder: it is a directory" \
    desktop --record folder
  [ -e folder.part ] && { echo "FAIL $K: --record onto a folder made folder.part"; failures=$((failures + 1)); }
  expect "$K: a recording onto a FIFO" 1 "$K: cannot record to fifo: it is not a regular file" \
    timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$korvelan" --record fifo
  echo "a session that did not end" >session.rec.part
  expect "$K: a recording whose .part file is there" 1 \
    "$K: cannot record to session.rec: session.rec.part is there already (left by a session that did not end?); move it away first" \
    desktop --record session.rec
  [ "$(cat session.rec.part)" = "a session that did not end" ] ||
    { echo "FAIL $K: --record destroyed the .part file that was there"; failures=$((failures + 1)); }
  # FIFOs as the settings file and user-dirs.dirs: read without waiting, so
  # the program gets as far as looking for a display.
  mkdir -p config/korvelan
  mkfifo config/korvelan/settings config/user-dirs.dirs
  XDG_CONFIG_HOME="$work/config" timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
    "$korvelan" >out.txt 2>err.txt
  status=$?
  [ $status -eq 1 ] && grep -qx "$K: cannot read $work/config/korvelan/settings: it is not a regular file; the settings are the defaults, and the file is left as it is" err.txt &&
    grep -q "^$K: no display" err.txt ||
    { echo "FAIL $K: FIFOs as the settings files: status $status"; sed 's/^/  | /' err.txt; failures=$((failures + 1)); }
fi

[ $failures -eq 0 ] && echo "badInputTest: every case refused with one line"
[ $failures -eq 0 ]
