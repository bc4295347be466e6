#!/usr/bin/env bash
# The server's systemd unit as the package installs it: systemd-analyze finds
# nothing wrong with it (its program and manual page at their installed places
# in a scratch install of this build) and rates its sandbox 2.0 or safer.
#   serviceUnitTest.sh BUILD-DIR
set -euo pipefail
build=$1
if ! command -v systemd-analyze >/dev/null; then
  echo "serviceUnitTest: systemd-analyze is not installed; not checked"
  exit 0
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
program=$root/usr/games/korvelan-server
[ -x "$program" ] || { echo "serviceUnitTest: the install has no korvelan-server"; exit 1; }
unit=$root/lib/systemd/system/korvelan-server.service
[ -f "$unit" ] || { echo "serviceUnitTest: the install has no /lib/systemd/system/korvelan-server.service"; exit 1; }
mkdir "$root/units"
sed "s#=/usr/games/korvelan-server #=$program #" "$unit" >"$root/units/korvelan-server.service"
grep -q "^ExecStart=$program " "$root/units/korvelan-server.service" ||
  { echo "serviceUnitTest: ExecStart does not run /usr/games/korvelan-server"; exit 1; }
# verify prints what it finds wrong and fails for some of it only: any output fails.
findings=$(MANPATH="$root/usr/share/man" systemd-analyze verify \
  "$root/units/korvelan-server.service" 2>&1) || true
if [ -n "$findings" ]; then
  echo "$findings"
  echo "serviceUnitTest: systemd-analyze verify finds fault with the unit"
  exit 1
fi
echo "serviceUnitTest: systemd-analyze verify finds no fault"
systemd-analyze security --offline=true --threshold=20 --no-pager "$unit" | tail -1
