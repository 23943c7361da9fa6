#!/usr/bin/env bash
# Installs what the fuzz targets need on top of scripts/install-deps.sh:
# clang and its runtime (libFuzzer, AddressSanitizer, LeakSanitizer).
# Used by .ci/run only, so the everyday commands stay lean.
set -euo pipefail

packages=(clang libclang-rt-dev)

bash "$(dirname "$0")/apt-install-missing.sh" "${packages[@]}"
