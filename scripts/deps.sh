#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need, when any is missing.
# With --bench, also the libraries the benchmarks' reference cases run, which nothing else needs;
# a configured build folder is then configured again to find them.
set -euo pipefail
packages=(
  cmake ninja-build ccache g++ lld pkg-config clang libclang-rt-14-dev
  qt6-base-dev libqt6sql6-sqlite qt6-multimedia-dev
  libicu-dev libical-dev tzdata locales
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-shape0-dev libxcb-keysyms1-dev libxcb-xtest0-dev
  libpam0g-dev libgl-dev dbus
  fonts-material-design-icons-iconfont fonts-noto-color-emoji libqt6svg6
  xvfb xauth openbox tint2 xcompmgr picom xdotool wmctrl x11-utils dunst at-spi2-core
  xdg-utils libglib2.0-bin libglib2.0-dev gsettings-desktop-schemas desktop-file-utils
)
bench=false
if [ "${1:-}" = --bench ]; then
  bench=true
  packages+=(libcmark-dev libsqlite3-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
build="${DORVANE_BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}"
if $bench && [ -f "$build/CMakeCache.txt" ]; then
  cmake "$build" > /dev/null
fi
