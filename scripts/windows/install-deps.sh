#!/usr/bin/env bash
# Installs the Debian packages that the Windows build, its tests and its
# package need: the mingw-w64 cross compiler, the host Qt tools (moc, rcc,
# uic) that the cross-built Qt runs, the host Qt Svg that renders the
# drawings during the build, what unpacks Debian's sources, and Wine with a
# virtual display for the tests. Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build make pkg-config dpkg-dev xz-utils
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  g++ qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  wine64 xvfb xauth xdotool zip unzip
)

bash "$(dirname "$0")/../apt-install-missing.sh" "${packages[@]}"
