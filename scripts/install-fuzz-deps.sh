#!/usr/bin/env bash
# Installs what the fuzz targets need on top of scripts/install-deps.sh:
# clang and its runtime (libFuzzer, AddressSanitizer, LeakSanitizer).
# Used by .ci/run only, so the everyday commands stay lean.
set -euo pipefail

packages=(clang libclang-rt-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

retry() {
  local n
  for n in 1 2 3 4 5; do
    "$@" && return 0
    echo "retrying ($n): $*" >&2
    sleep $((n * 5))
  done
  return 1
}
export DEBIAN_FRONTEND=noninteractive
retry $sudo apt-get update
retry $sudo apt-get install -y --no-install-recommends "${missing[@]}"
