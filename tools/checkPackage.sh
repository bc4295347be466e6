#!/usr/bin/env bash
# Makes the Debian package and its debug symbols from a release build and the
# web page's build, unpacks them into a scratch root, checks that the files
# are where Debian's policy puts them, that the package depends on the
# libraries the programs link and that the debug symbols belong to the
# programs, runs the installed programs (the server serving the installed
# page), and has lintian (every tag, pedantic ones included) and appstreamcli
# look at the packages and their AppStream data.
#   checkPackage.sh BUILD-DIR PAGE-BUILD-DIR
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "checkPackage: $*"; exit 1; }
[ $# -eq 2 ] || fail "usage: checkPackage.sh BUILD-DIR PAGE-BUILD-DIR"
build=$1
pageBuild=$(cd "$2" && pwd)
page=$pageBuild/src/hosts/web/page
[ -f "$page/index.html" ] || fail "$2 holds no built page (tools/buildWeb.sh makes one)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
appId=$(sed -n 's/^KORVELAN_APP_ID:STRING=//p' "$build/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
rm -f "$build"/korvelan_*.deb "$build"/korvelan-dbgsym_*.ddeb
cmake -DKORVELAN_PAGE_BUILD="$pageBuild" "$build" >/dev/null
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; fail "cpack failed"; }
package=$build/korvelan_$version-1_$architecture.deb
symbols=$build/korvelan-dbgsym_$version-1_$architecture.ddeb
[ -f "$package" ] && [ -f "$symbols" ] || fail "cpack made $(ls "$build"/*.*deb)"
echo "checkPackage: $(basename "$package"), $(basename "$symbols")"

root=$(mktemp -d)
server=
stop() {
  [ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; } || true
  rm -rf "$root"
}
trap stop EXIT
dpkg-deb -x "$package" "$root"
for file in usr/games/korvelan usr/games/korvelan-headless usr/games/korvelan-server \
  lib/systemd/system/korvelan-server.service \
  usr/share/applications/$appId.desktop usr/share/metainfo/$appId.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/korvelan.svg \
  usr/share/icons/hicolor/32x32/apps/korvelan.png usr/share/icons/hicolor/256x256/apps/korvelan.png \
  usr/share/man/man6/korvelan.6.gz usr/share/man/man6/korvelan-headless.6.gz \
  usr/share/man/man6/korvelan-server.6.gz usr/share/doc/korvelan/online.md \
  usr/share/doc/korvelan/examples/haproxy-korvelan.cfg \
  usr/share/doc/korvelan/copyright usr/share/doc/korvelan/changelog.Debian.gz \
  usr/share/doc/korvelan/README.md usr/share/doc/korvelan/headless.md \
  usr/share/korvelan/web/index.html usr/share/korvelan/web/korvelan.wasm; do
  [ -e "$root/$file" ] || fail "the package has no /$file"
done
# The page's files, every one of them and no other, as the page's build made them.
diff -r "$page" "$root/usr/share/korvelan/web" >/dev/null ||
  fail "the package's /usr/share/korvelan/web is not the page of $2"
# Every link of the installed notes, and every note the manual pages name,
# leads to a file of the package.
docs=$root/usr/share/doc/korvelan
for page in "$docs"/*.md; do
  for link in $(grep -o '](\([^)#]*\))' "$page" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*:'); do
    [ -e "$docs/$link" ] || fail "$(basename "$page") links $link, which the package does not have"
  done
done
for named in $(zcat "$root"/usr/share/man/man6/*.gz | grep -o '/usr/share/doc/korvelan/[A-Za-z.]*'); do
  [ -e "$root$named" ] || fail "a manual page names $named, which the package does not have"
done
echo "checkPackage: every link of the notes and every note the manual pages name is there"
stray=$(cd "$root" && find . -type f | grep -v -E '^\./(usr/(games|share/(applications|metainfo|icons|man|doc/korvelan|korvelan/web|lintian/overrides))|lib/systemd/system)/' || true)
[ -z "$stray" ] && echo "checkPackage: every file under /usr/games, /usr/share and /lib/systemd/system" ||
  fail "files outside their places: $stray"
depends=$(dpkg-deb -f "$package" Depends)
for library in libsdl2-2.0-0 zlib1g libstdc++6 libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
echo "checkPackage: Depends: $depends"
grep -q '^Keywords=' "$root/usr/share/applications/$appId.desktop" ||
  fail "the desktop entry has no Keywords"

# The debug symbols: one file for each program, named by its build id.
dpkg-deb -x "$symbols" "$root/symbols"
for program in korvelan korvelan-headless korvelan-server; do
  id=$(readelf -n "$root/usr/games/$program" | sed -n 's/.*Build ID: //p')
  [ -f "$root/symbols/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] ||
    fail "the debug symbols lack $program's (build id $id)"
  readelf -S "$root/usr/games/$program" | grep -q -E '\.debug_info|\.comment' &&
    fail "the installed $program keeps debugging information or its .comment"
done
echo "checkPackage: the debug symbols belong to the programs"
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
# The installed server finds the installed page by itself (under the prefix of
# its own folder, here the scratch root's /usr), and serves it.
"$root/usr/games/korvelan-server" --listen 127.0.0.1:0 2>"$root/server.log" &
server=$!
address=
for _ in $(seq 200); do
  address=$(grep -o -m 1 'http://127\.0\.0\.1:[0-9]*/' "$root/server.log" || true)
  [ -n "$address" ] && break
  sleep 0.05
done
[ -n "$address" ] || fail "the installed korvelan-server did not start: $(cat "$root/server.log")"
grep -q -F "serving $root/usr/share/korvelan/web at" "$root/server.log" ||
  fail "the installed korvelan-server does not serve /usr/share/korvelan/web: $(head -1 "$root/server.log")"
curl -s -f --max-time 10 "$address" >"$root/served.html" ||
  fail "the installed korvelan-server did not answer at $address"
cmp -s "$root/served.html" "$root/usr/share/korvelan/web/index.html" ||
  fail "the installed korvelan-server did not serve the installed index.html"
echo "checkPackage: the installed programs run, and the server serves the installed page"

# A first upload closes no bug report, and a -dbgsym package's link to the
# main package's documentation can be checked only with its source package.
allowed='initial-upload-closes-no-bugs|cannot-check-whether-usr-share-doc-symlink-points-to-foreign-package'
tags=$(lintian -I -E --pedantic "$package" "$symbols" 2>&1 |
  grep -v -E ": ($allowed)( |$)|^running with root privileges" || true)
[ -z "$tags" ] || fail "lintian finds:
$tags"
echo "checkPackage: lintian -I -E --pedantic finds nothing to mend"
appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/$appId.metainfo.xml" >"$root/appstream.log" 2>&1 ||
  { cat "$root/appstream.log"; fail "appstreamcli finds faults in the metainfo"; }
echo "checkPackage: appstreamcli finds the metainfo valid"
