#!/usr/bin/env bash
# Cross-compiles KORVELAN for 64-bit Windows with Debian's mingw-w64 and makes
# korvelan-VERSION-win64.zip. SDL 2, zlib and GoogleTest are built for Windows
# first, from Debian's own source packages, and kept in the build tree, so a
# second run builds only the game:
#   - SDL 2 and zlib come through `apt-get source` from the deb-src form of
#     this machine's own archive entries (kept in the build tree, the system's
#     sources untouched). apt checks the archive's signature and the .dsc
#     files' hashes; this script checks every file the .dsc names against its
#     SHA-256 before unpacking;
#   - GoogleTest comes from Debian's googletest package (/usr/src/googletest).
#   buildWindows.sh [BUILD-DIR]     (build-windows by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
need_packages $WINDOWS_PACKAGES

# The versions of Debian 12's archive that the Windows programs are built with.
SDL_SOURCE=libsdl2=2.26.5+dfsg-1
ZLIB_SOURCE=zlib=1:1.2.13.dfsg-1

out=$(realpath -m "${1:-build-windows}")
deps=$out/deps
prefix=$deps/prefix
jobs=$(($(nproc) < 6 ? $(nproc) : 6))
toolchain=$PWD/packaging/mingwToolchain.cmake
mkdir -p "$deps"

# apt-get with a sources list of our own: the deb-src entries for the archives
# the system's deb entries name.
apt_source() {
  local apt=$deps/apt
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  local sources=$apt/sources.list.d/deb-src.sources
  : >"$sources"
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:([^\n]* )?deb( |\n|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      "$file" >>"$sources"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^deb \(.*\)/deb-src \1/p' "$file"
  done >"$apt/sources.list.d/deb-src.list"
  local options=(-q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  [ "$(id -u)" -eq 0 ] && options+=(-o APT::Sandbox::User=root)
  apt-get "${options[@]}" update >"$apt/update.log" || { cat "$apt/update.log"; exit 1; }
  apt-get "${options[@]}" source --download-only "$@" >"$apt/source.log" ||
    { cat "$apt/source.log"; exit 1; }
}

# Every file a .dsc names, against the SHA-256 it gives; then unpacked, with
# Debian's patches applied, into FOLDER.
unpack_checked() {
  local dsc=$1 folder=$2
  local count=0
  while read -r sum size name; do
    [ -n "$name" ] || continue
    [ "$(stat -c %s "$name")" = "$size" ] || { echo "buildWindows: $name is not $size bytes"; exit 1; }
    echo "$sum  $name" | sha256sum --check --quiet ||
      { echo "buildWindows: $name does not match $dsc"; exit 1; }
    count=$((count + 1))
  done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
  [ "$count" -gt 0 ] || { echo "buildWindows: $dsc names no file"; exit 1; }
  rm -rf "$folder"
  dpkg-source --no-check -x "$dsc" "$folder" >/dev/null
  echo "buildWindows: $dsc: $count files match their SHA-256"
}

stamp=$prefix/.built-$(echo "$SDL_SOURCE $ZLIB_SOURCE" | tr ' =:+' '____')
if [ ! -f "$stamp" ]; then
  rm -rf "$deps/sources" "$prefix"
  mkdir -p "$deps/sources" "$prefix/lib" "$prefix/include"
  (cd "$deps/sources" && apt_source "$SDL_SOURCE" "$ZLIB_SOURCE")
  cd "$deps/sources"
  unpack_checked libsdl2_*.dsc sdl2
  unpack_checked zlib_*.dsc zlib
  cd - >/dev/null

  # zlib's own build wants the resource file its dfsg tarball lacks, and the
  # programs need only its static library.
  echo "buildWindows: zlib"
  (cd "$deps/sources/zlib" &&
    for source in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback \
      inffast inflate inftrees trees uncompr zutil; do
      x86_64-w64-mingw32-gcc-posix -O2 -c "$source.c" -o "$source.o"
    done &&
    x86_64-w64-mingw32-ar rcs "$prefix/lib/libz.a" ./*.o)
  cp "$deps/sources/zlib/zlib.h" "$deps/sources/zlib/zconf.h" "$prefix/include/"
  # The notices the zip carries for what is built into the programs; SDL
  # installs its own.
  mkdir -p "$prefix/share/licenses/zlib" "$prefix/share/licenses/mingw-w64"
  sed -n '/^Copyright notice:/,$p' "$deps/sources/zlib/README" >"$prefix/share/licenses/zlib/README"
  cp /usr/share/doc/mingw-w64-common/copyright "$prefix/share/licenses/mingw-w64/copyright"

  echo "buildWindows: SDL 2"
  cmake -S "$deps/sources/sdl2" -B "$deps/sdl2-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF \
    -DSDL_STATIC=ON -DSDL_TEST=OFF >"$deps/sdl2.log"
  cmake --build "$deps/sdl2-build" -j "$jobs" >>"$deps/sdl2.log" || { tail -30 "$deps/sdl2.log"; exit 1; }
  cmake --install "$deps/sdl2-build" >>"$deps/sdl2.log"

  echo "buildWindows: GoogleTest"
  cmake -S /usr/src/googletest -B "$deps/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF \
    -Dgtest_disable_pthreads=OFF >"$deps/gtest.log"
  cmake --build "$deps/gtest-build" -j "$jobs" >>"$deps/gtest.log" || { tail -30 "$deps/gtest.log"; exit 1; }
  cmake --install "$deps/gtest-build" >>"$deps/gtest.log"
  touch "$stamp"
fi

echo "buildWindows: KORVELAN"
cmake -S . -B "$out/korvelan" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKORVELAN_WINDOWS_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DKORVELAN_SERVER=OFF >/dev/null
cmake --build "$out/korvelan" -j "$jobs" >"$out/korvelan/build.log" ||
  { grep -E -B2 -A6 'error|Error' "$out/korvelan/build.log" | head -60; exit 1; }
grep -E -A3 'warning:' "$out/korvelan/build.log" || true
(cd "$out/korvelan" && cpack -G ZIP >cpack.log 2>&1) || { cat "$out/korvelan/cpack.log"; exit 1; }
ls "$out/korvelan"/korvelan-*-win64.zip
