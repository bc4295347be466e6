# The Debian packages the build needs, and the check that they are there.
PLAY_PACKAGES="cmake g++ make zlib1g-dev libsdl2-dev libboost-dev"
WEB_PACKAGES="cmake emscripten nodejs python3"
WINDOWS_PACKAGES="cmake g++-mingw-w64-x86-64-posix dpkg-dev googletest"
TEST_PACKAGES="$PLAY_PACKAGES $WEB_PACKAGES libgtest-dev googletest libbenchmark-dev clang
  libclang-rt-14-dev clang-format console-setup-linux xvfb xauth xdotool x11-utils chromium
  dpkg-dev lintian appstream $WINDOWS_PACKAGES wine64 unzip haproxy openssl systemd curl"

need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Some Debian packages are missing. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

# npm comes with Debian's npm package, or within a Node.js that brings its own
# (which Debian's npm would conflict with).
need_npm() {
  command -v npm >/dev/null || need_packages npm
}
