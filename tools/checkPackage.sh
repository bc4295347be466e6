#!/usr/bin/env bash
# Makes the Debian package from a release build, unpacks it into a scratch
# root, checks that its files are where Debian's policy puts them and that it
# depends on the libraries the programs link, runs the installed programs, and
# lets lintian look at it where lintian is installed.
#   checkPackage.sh BUILD-DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
fail() { echo "checkPackage: $*"; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
rm -f "$build"/korvelan_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; fail "cpack failed"; }
package=$(ls "$build"/korvelan_"$version"-1_*.deb)
echo "checkPackage: $(basename "$package")"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root"
for file in usr/games/korvelan usr/games/korvelan-headless usr/games/korvelan-server \
  lib/systemd/system/korvelan-server.service \
  usr/share/applications/korvelan.desktop usr/share/metainfo/korvelan.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/korvelan.svg \
  usr/share/icons/hicolor/32x32/apps/korvelan.png usr/share/icons/hicolor/256x256/apps/korvelan.png \
  usr/share/man/man6/korvelan.6.gz usr/share/man/man6/korvelan-headless.6.gz \
  usr/share/man/man6/korvelan-server.6.gz usr/share/doc/korvelan/online.md \
  usr/share/doc/korvelan/examples/haproxy-korvelan.cfg \
  usr/share/doc/korvelan/copyright usr/share/doc/korvelan/changelog.Debian.gz; do
  [ -e "$root/$file" ] || fail "the package has no /$file"
done
stray=$(cd "$root" && find . -type f | grep -v -E '^\./(usr/(games|share/(applications|metainfo|icons|man|doc/korvelan))|lib/systemd/system)/' || true)
[ -z "$stray" ] && echo "checkPackage: every file under /usr/games, /usr/share and /lib/systemd/system" ||
  fail "files outside their places: $stray"
depends=$(dpkg-deb -f "$package" Depends)
for library in libsdl2-2.0-0 zlib1g libstdc++6 libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
echo "checkPackage: Depends: $depends"
# The service is installed for the operator to enable: no maintainer script enables it.
scripts=$(dpkg-deb --ctrl-tarfile "$package" | tar -t | grep -E '(inst|rm)$' || true)
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"

# The installed programs: their versions, their manual pages and a short game.
[ "$("$root/usr/games/korvelan-headless" --version)" = "korvelan-headless $version" ] ||
  fail "the installed korvelan-headless does not say version $version"
[ "$("$root/usr/games/korvelan" --version)" = "korvelan $version" ] ||
  fail "the installed korvelan does not say version $version"
[ "$("$root/usr/games/korvelan-server" --version)" = "korvelan-server $version" ] ||
  fail "the installed korvelan-server does not say version $version"
zcat "$root/usr/share/man/man6/korvelan.6.gz" | grep -q -F -- '\-\-scale' ||
  fail "the installed manual page lacks --scale"
cat >"$root/short.script" <<'SCRIPT'
500 text notice.txt
+100 key e
+2000 text menu.txt
+0 end
SCRIPT
"$root/usr/games/korvelan-headless" --out "$root/out" "$root/short.script" ||
  fail "the installed korvelan-headless could not run a script"
grep -q 'CGA, EGA or VGA' "$root/out/notice.txt" || fail "the script's notice page is wrong"
cmp -s "$root/out/notice.txt" "$root/out/menu.txt" && fail "the script's key did not reach the game"
echo "checkPackage: the installed programs run"

if command -v lintian >/dev/null; then
  lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$package" 2>/dev/null ||
    fail "lintian finds errors"
  echo "checkPackage: lintian finds no error"
else
  echo "checkPackage: lintian is not installed; not checked"
fi
