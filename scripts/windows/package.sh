#!/usr/bin/env bash
# Makes the Windows package: a zip that unpacks into one folder holding
# marquee.exe, the DLLs it loads (found from the program's and plugins'
# imports), Qt's Windows platform and picture plugins, and a README.
#
#   scripts/windows/package.sh [build folder] [output folder]
#
# Defaults: build-windows/ (the windows preset; built here if needed) and the
# build folder. Prints the path of marquee-<version>-windows-x64.zip.
set -euo pipefail
shopt -s inherit_errexit

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build-windows}
cache_root=${MARQUEE_WINDOWS_DEPS:-$HOME/.cache/marquee-windows-deps}
prefix=$(readlink -f "${MARQUEE_WINDOWS_PREFIX:-$cache_root/current}")
objdump=x86_64-w64-mingw32-objdump

if [ ! -f "$build/marquee.exe" ]; then
  (cd "$repo" && cmake --preset windows >/dev/null && cmake --build --preset windows -j "${MARQUEE_WINDOWS_JOBS:-6}" --target marquee)
fi
build=$(cd "$build" && pwd)
out=${2:-$build}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package: no project version in $build/CMakeCache.txt" >&2; exit 1; }
name=marquee-$version-windows-x64

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir=$stage/MARQUEE
mkdir -p "$dir/platforms" "$dir/imageformats" "$dir/styles"

cp "$build/marquee.exe" "$dir/"
cp "$prefix/plugins/platforms/qwindows.dll" "$dir/platforms/"
# The screenshots are BMP (built in), GIF or JPEG; the icons of Windows, ICO.
for format in qgif qjpeg qico; do cp "$prefix/plugins/imageformats/$format.dll" "$dir/imageformats/"; done
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$dir/styles/"

# Where the DLLs come from: the cross-built libraries, then the compiler's runtime.
search=("$prefix/bin"
  "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
  "$(dirname "$(x86_64-w64-mingw32-gcc-posix -print-file-name=libwinpthread-1.dll)")")

# Copies every DLL that the files import and that is not the system's own,
# until nothing new is imported.
declare -A copied
pending=("$dir/marquee.exe" "$dir"/platforms/*.dll "$dir"/imageformats/*.dll "$dir"/styles/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    [ -n "$dll" ] && [ -z "${copied[${dll,,}]:-}" ] || continue
    for folder in "${search[@]}"; do
      if [ -f "$folder/$dll" ]; then
        cp "$folder/$dll" "$dir/"
        copied[${dll,,}]=1
        pending+=("$dir/$dll")
        break
      fi
    done
    copied[${dll,,}]=${copied[${dll,,}]:-system}
  done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
x86_64-w64-mingw32-strip --strip-unneeded "$dir"/*.exe "$dir"/*.dll "$dir"/*/*.dll

sed "s/@VERSION@/$version/g" "$repo/scripts/windows/README-Windows.txt" | sed 's/$/\r/' >"$dir/README.txt"

mkdir -p "$out"
rm -f "$out/$name.zip"
(cd "$stage" && zip -qr -9 "$out/$name.zip" MARQUEE)
echo "$out/$name.zip"
