#!/usr/bin/env bash
# Installs MARQUEE for the user who runs it: a stripped Release build of the
# program with its menu entry and icons, into ~/.local or the prefix given.
# The program keeps its settings file RAGE.INI beside itself, so the prefix
# must be one that this user may write to.
#   ./scripts/install.sh [prefix]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ]; then
  echo "Run this as the user who will start MARQUEE, without sudo: it installs into that user's" >&2
  echo "own folders and asks for sudo by itself when packages are missing." >&2
  exit 1
fi
prefix=${1:-$HOME/.local}

bash scripts/install-deps.sh release
cmake --preset install
cmake --build --preset install
cmake --install build-install --strip --prefix "$prefix"

echo
echo "MARQUEE is installed as $prefix/bin/marquee, with the menu entry"
echo "$prefix/share/applications/marquee.desktop."
echo "To remove it again: $prefix/share/marquee/uninstall.sh (it keeps your settings unless --purge)."
if [ ! -w "$prefix/bin" ]; then
  echo "Note: you may not write to $prefix/bin, so MARQUEE cannot keep its settings there." >&2
fi
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "$prefix/bin is not on your PATH; start it from the menu or by its full path." ;;
esac
