#!/usr/bin/env bash
# Builds KORVELAN and starts it in a window on the desktop; with --web, builds
# the web page and serves it on 127.0.0.1 (port 8080, or the one after
# --web); with --online, builds the page and korvelan-server and serves both
# the page and its online sessions on 127.0.0.1 the same way. Installs the
# Debian packages it needs when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
if [ "${1:-}" = "--web" ]; then
  port=${2:-8080}
  [[ "$port" =~ ^[0-9]+$ ]] || { echo "play.sh: --web takes a port number, not '$port'"; exit 1; }
  tools/buildWeb.sh
  echo "KORVELAN is at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
  exec python3 -m http.server --bind 127.0.0.1 --directory build-web/src/hosts/web/page "$port"
fi
if [ "${1:-}" = "--online" ]; then
  port=${2:-8080}
  [[ "$port" =~ ^[0-9]+$ ]] || { echo "play.sh: --online takes a port number, not '$port'"; exit 1; }
  tools/buildWeb.sh
  need_packages $PLAY_PACKAGES
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  fi
  cmake --build build -j "$(nproc)" --target korvelan-server
  echo "KORVELAN is at http://127.0.0.1:$port/ with online sessions (Ctrl-C stops the server)"
  exec build/src/server/korvelan-server --listen "127.0.0.1:$port" \
    --page build-web/src/hosts/web/page
fi
need_packages $PLAY_PACKAGES
# A build folder the tests made is used as it is; a new one needs no test packages.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build build -j "$(nproc)" --target korvelan
exec build/src/hosts/sdl/korvelan "$@"
