#!/usr/bin/env bash
# Installs the Debian packages that one of the project's tasks needs; safe to
# run again: only missing packages are installed.
#   bash scripts/install-deps.sh [release|demo|tests]
#     release  building the program alone and running it (install.sh)
#     demo     release, and the demo's own (run-demo.sh)
#     tests    demo, and the tools of the tests and benchmarks (run-tests.sh,
#              run-bench.sh, .ci/run); the default
# The lists, with the reason for each package, are in scripts/packages/.
set -euo pipefail
here=$(dirname "$0")

case "${1:-tests}" in
  release) lists=(release) ;;
  demo) lists=(release demo) ;;
  tests) lists=(release demo tests) ;;
  *) echo "usage: $0 [release|demo|tests]" >&2; exit 2 ;;
esac

packages=()
for list in "${lists[@]}"; do
  while read -r package _; do
    case "$package" in "" | "#"*) continue ;; esac
    packages+=("$package")
  done < "$here/packages/$list.txt"
done

bash "$here/apt-install-missing.sh" "${packages[@]}"
