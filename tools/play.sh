#!/usr/bin/env bash
# Builds KORVELAN and starts it in a window on the desktop. Installs the Debian
# packages it needs when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
need_packages $PLAY_PACKAGES
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target korvelan
exec build/src/hosts/sdl/korvelan "$@"
