#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, the way the Windows
# tests and the window check start them:
#   scripts/windows/wine-run.sh PROGRAM.exe [ARGUMENT...]
# The DLLs come from the cross-built libraries (bin/ of the deps cache) and
# the compiler's runtime; Wine keeps its own prefix beside the deps cache, made
# once (MARQUEE_WINE_PREFIX chooses another), so the user's ~/.wine is left
# alone.
set -euo pipefail

cache_root=${MARQUEE_WINDOWS_DEPS:-$HOME/.cache/marquee-windows-deps}
prefix=${MARQUEE_WINDOWS_PREFIX:-$cache_root/current}
wine=$(command -v wine64 || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
if [ -z "$wine" ]; then
  echo "wine-run: wine64 is not installed (scripts/windows/install-deps.sh installs it)" >&2
  exit 127
fi

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
threads=$(dirname "$(x86_64-w64-mingw32-gcc-posix -print-file-name=libwinpthread-1.dll)")
# MARQUEE_WINE_BARE=1 leaves them off: a packaged program must bring its own.
if [ "${MARQUEE_WINE_BARE:-0}" != 1 ]; then
  export WINEPATH="$(windows_path "$(readlink -f "$prefix")/bin");$(windows_path "$runtime");$(windows_path "$threads")${WINEPATH:+;$WINEPATH}"
fi
export WINEPREFIX=${MARQUEE_WINE_PREFIX:-$cache_root/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No menu entries, file associations or Mono/Gecko prompts for a test prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}

# Parallel tests share the prefix: the first one makes it, the others wait.
if [ ! -e "$WINEPREFIX/.marquee-ready" ]; then
  mkdir -p "$WINEPREFIX"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -e "$WINEPREFIX/.marquee-ready" ]; then
    "$wine" wineboot --init >/dev/null 2>&1 || true
    "$(command -v wineserver || echo /usr/lib/wine/wineserver)" --wait 2>/dev/null || true
    touch "$WINEPREFIX/.marquee-ready"
  fi
  exec 9>&-
fi

# The server and Wine's own background processes, started apart with their
# output nowhere: started by the program they would keep its output open
# after its end, and whoever reads that output (CTest) would wait until the
# last Wine program of the machine has ended.
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
"$wineserver" -p5 </dev/null >/dev/null 2>&1 || true
"$wine" wineboot </dev/null >/dev/null 2>&1 || true

exec "$wine" "$@"
