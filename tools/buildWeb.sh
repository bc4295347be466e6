#!/usr/bin/env bash
# Builds the web page with Debian's Emscripten into build-web/; its files land
# in build-web/src/hosts/web/page. Installs the Debian packages it needs when
# run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
need_packages $WEB_PACKAGES
# Debian's Emscripten finds its JavaScript modules there.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DKORVELAN_DESKTOP=OFF \
  -DKORVELAN_BENCH=OFF >/dev/null
cmake --build build-web -j "$(nproc)"
