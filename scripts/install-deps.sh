#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6
  libarchive-dev libarchive-tools zlib1g-dev
  libwmf-dev fonts-urw-base35 libfontconfig-dev libxcb1-dev
  libgtest-dev libbenchmark-dev libjpeg62-turbo-dev
  xvfb xauth xdotool x11-utils openbox unzip zip
  desktop-file-utils libglib2.0-bin
  time
  fonts-dejavu-core
)

bash "$(dirname "$0")/apt-install-missing.sh" "${packages[@]}"
