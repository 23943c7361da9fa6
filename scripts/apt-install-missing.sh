#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing.
#   bash scripts/apt-install-missing.sh PACKAGE...
set -euo pipefail

missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Another process may hold the apt lock for a moment: retry a few times.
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
