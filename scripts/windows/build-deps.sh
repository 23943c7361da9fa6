#!/usr/bin/env bash
# Cross-builds, with Debian's mingw-w64, the libraries that the Windows build
# of MARQUEE needs, from Debian's own source packages: Qt Base (the same Qt as
# the Linux build), libarchive with the compression libraries that staging
# reads (zlib, bzip2, xz, zstd), and GoogleTest for the test programs.
#
# Qt Svg is not among them: the package mirror serves no source tarball of
# qt6-svg (the .dsc only). The Windows build therefore renders the windows'
# drawings with the host's Qt Svg while it builds, and needs none at run time.
#
#   scripts/windows/build-deps.sh
#
# Everything goes into a cache folder keyed by the source versions and this
# recipe, outside the repository:
#   ${MARQUEE_WINDOWS_DEPS:-$HOME/.cache/marquee-windows-deps}/<key>/
# with "current" pointing at the last one built. A part already built is kept,
# so a second run only checks; an interrupted run goes on where it stopped.
# MARQUEE_WINDOWS_JOBS sets the build jobs (default 8).
set -euo pipefail
shopt -s inherit_errexit

started=$(date +%s)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
cache_root=${MARQUEE_WINDOWS_DEPS:-$HOME/.cache/marquee-windows-deps}
jobs=${MARQUEE_WINDOWS_JOBS:-8}
# Raise when the build steps below change what they produce.
recipe=1

say() { printf '[build-deps %3ss] %s\n' "$(( $(date +%s) - started ))" "$*"; }

bash "$here/install-deps.sh"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# --- Debian's source packages --------------------------------------------
# apt-get source needs deb-src entries. Mirror the system's own Debian entries
# (same URIs, suites, components and keys) into a file of our own, once.
deb_src_file=/etc/apt/sources.list.d/marquee-deb-src.sources
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

have_deb_src() {
  apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:'
}

write_deb_src() {
  local out
  out=$(mktemp)
  # deb822 files: copy each stanza of type deb for this release as deb-src.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && [ "$f" != "$deb_src_file" ] || continue
    awk -v codename="$codename" '
      function flush() {
        if (isdeb && suites ~ ("(^|[ \t])" codename)) { print "Types: deb-src"; printf "%s", body; print "" }
        isdeb = 0; suites = ""; body = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]*#/ { next }
      /^Types:/ { if ($0 ~ /[ \t]deb([ \t]|$)/) isdeb = 1; next }
      /^Enabled:[ \t]*no/ { isdeb = 0; skip = 1 }
      /^Suites:/ { suites = $0; sub(/^Suites:/, "", suites) }
      { body = body $0 "\n" }
      END { flush() }' "$f" >>"$out"
  done
  # One-line files: deb lines become Types/URIs/Suites/Components stanzas.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    awk -v codename="$codename" '
      $1 == "deb" {
        i = 2; opts = ""
        if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
        if ($(i + 1) !~ ("^" codename)) next
        print "Types: deb-src"; print "URIs: " $i; print "Suites: " $(i + 1)
        comps = ""; for (j = i + 2; j <= NF; j++) comps = comps " " $j
        print "Components:" comps
        if (opts ~ /signed-by=/) { s = opts; sub(/.*signed-by=/, "", s); sub(/[ \]].*/, "", s); print "Signed-By: " s }
        print ""
      }' "$f" >>"$out"
  done
  if [ ! -s "$out" ]; then
    rm -f "$out"
    echo "build-deps: found no Debian entry for '$codename' in /etc/apt to mirror as deb-src" >&2
    exit 1
  fi
  if ! cmp -s "$out" "$deb_src_file"; then
    $sudo install -m 644 "$out" "$deb_src_file"
    say "wrote $deb_src_file"
  fi
  rm -f "$out"
}

if ! have_deb_src; then
  write_deb_src
  $sudo apt-get update -qq
  have_deb_src || { echo "build-deps: apt-get source still finds no qt6-base after adding $deb_src_file" >&2; exit 1; }
fi

# Source packages and the newest version that apt offers of each.
sources=(zlib bzip2 xz-utils libzstd libarchive googletest qt6-base)
declare -A version
for p in "${sources[@]}"; do
  v=$(apt-cache showsrc --only-source "$p" | sed -n 's/^Version: //p' | sort -V | tail -n 1)
  [ -n "$v" ] || { echo "build-deps: no source version of $p" >&2; exit 1; }
  version[$p]=$v
done
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
qt_upstream=${version[qt6-base]%%+*}
qt_upstream=${qt_upstream%%-*}
key_text="recipe=$recipe mingw=$compiler"
for p in "${sources[@]}"; do key_text+=" $p=${version[$p]}"; done
key=qt-$qt_upstream-$(printf '%s' "$key_text" | sha1sum | cut -c1-10)
prefix=$cache_root/$key
work=$cache_root/work-$key
mkdir -p "$prefix" "$work/src"
printf '%s\n' $key_text >"$prefix/versions.txt"
say "cache $prefix"

# Fetches and unpacks one source package (Debian's patches applied); prints
# the folder.
fetch() {
  local p=$1 dir
  dir=$(find "$work/src/$p" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n 1 || true)
  if [ -z "$dir" ]; then
    rm -rf "$work/src/$p"
    mkdir -p "$work/src/$p"
    (cd "$work/src/$p" && apt-get source -qq "$p=${version[$p]}" >&2)
    dir=$(find "$work/src/$p" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  fi
  printf '%s\n' "$dir"
}

# Runs a build step once: "step NAME COMMAND..." leaves a stamp when done.
step() {
  local name=$1 t0
  shift
  if [ -e "$prefix/.done-$name" ]; then
    say "$name: already built"
    return
  fi
  t0=$(date +%s)
  say "$name: building"
  "$@" >"$work/$name.log" 2>&1 || {
    echo "build-deps: $name failed; the last lines of $work/$name.log:" >&2
    tail -n 40 "$work/$name.log" >&2
    exit 1
  }
  touch "$prefix/.done-$name"
  say "$name: done in $(( $(date +%s) - t0 )) s"
}

cross=x86_64-w64-mingw32
cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DMARQUEE_WINDOWS_PREFIX="$prefix"
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release)

# Debian's zlib tarball has no Windows makefiles: the library is its C files.
build_zlib() {
  local src o=()
  src=$(fetch zlib)
  mkdir -p "$work/build-zlib"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
    inflate inftrees trees uncompr zutil; do
    $cross-gcc-posix -O2 -c "$src/$c.c" -o "$work/build-zlib/$c.o"
    o+=("$work/build-zlib/$c.o")
  done
  rm -f "$work/build-zlib/libz.a"
  $cross-ar rcs "$work/build-zlib/libz.a" "${o[@]}"
  install -d "$prefix/include" "$prefix/lib"
  install -m 644 "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  install -m 644 "$work/build-zlib/libz.a" "$prefix/lib/"
}

# zlib's own build would write this; the C files alone do not.
write_zlib_pc() {
  local v
  v=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$prefix/include/zlib.h")
  install -d "$prefix/lib/pkgconfig"
  printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' \
    'Name: zlib' 'Description: zlib compression library' "Version: $v" '' \
    'Libs: -L${libdir} -lz' 'Cflags: -I${includedir}' >"$prefix/lib/pkgconfig/zlib.pc"
}

build_bzip2() {
  local src
  src=$(fetch bzip2)
  make -C "$src" -j"$jobs" CC=$cross-gcc-posix AR=$cross-ar RANLIB=$cross-ranlib \
    CFLAGS="-O2 -D_FILE_OFFSET_BITS=64" libbz2.a
  install -d "$prefix/include" "$prefix/lib"
  install -m 644 "$src/bzlib.h" "$prefix/include/"
  install -m 644 "$src/libbz2.a" "$prefix/lib/"
}

build_xz() {
  local src
  src=$(fetch xz-utils)
  cmake -S "$src" -B "$work/build-xz" "${cmake_cross[@]}" -DBUILD_SHARED_LIBS=OFF
  cmake --build "$work/build-xz" -j"$jobs" --target liblzma
  cmake --install "$work/build-xz" --component liblzma_Development 2>/dev/null \
    || cmake --install "$work/build-xz"
}

build_zstd() {
  local src
  src=$(fetch libzstd)
  cmake -S "$src/build/cmake" -B "$work/build-zstd" "${cmake_cross[@]}" \
    -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_PROGRAMS=OFF \
    -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF
  cmake --build "$work/build-zstd" -j"$jobs"
  cmake --install "$work/build-zstd"
}

# libarchive is the one DLL of these: the compression libraries go into it.
build_libarchive() {
  local src
  src=$(fetch libarchive)
  cmake -S "$src" -B "$work/build-libarchive" "${cmake_cross[@]}" \
    -DENABLE_ZLIB=ON -DENABLE_BZip2=ON -DENABLE_LZMA=ON -DENABLE_ZSTD=ON \
    -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LIBB2=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF \
    -DENABLE_PCREPOSIX=OFF -DENABLE_ICONV=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF \
    -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_TEST=OFF \
    -DENABLE_INSTALL=ON -DENABLE_WERROR=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" -DBZIP2_INCLUDE_DIR="$prefix/include" \
    -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" -DLIBLZMA_INCLUDE_DIR="$prefix/include" \
    -DZSTD_LIBRARY="$prefix/lib/libzstd.a" -DZSTD_INCLUDE_DIR="$prefix/include"
  cmake --build "$work/build-libarchive" -j"$jobs"
  cmake --install "$work/build-libarchive"
}

build_googletest() {
  local src
  src=$(fetch googletest)
  cmake -S "$src" -B "$work/build-googletest" "${cmake_cross[@]}" \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -DBUILD_SHARED_LIBS=OFF
  cmake --build "$work/build-googletest" -j"$jobs"
  cmake --install "$work/build-googletest"
}

# Debian removed the wintab header from its tarball, hence no tablet events;
# OpenGL stays on (loaded at run time), since the 6.4 Windows platform plugin
# does not build without it.
build_qtbase() {
  local src
  src=$(fetch qt6-base)
  cmake -S "$src" -B "$work/build-qtbase" "${cmake_cross[@]}" \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_opengl_dynamic=ON \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_zstd=OFF
  cmake --build "$work/build-qtbase" -j"$jobs"
  cmake --install "$work/build-qtbase"
}

step zlib build_zlib
step zlib-pkgconfig write_zlib_pc
step bzip2 build_bzip2
step xz build_xz
step zstd build_zstd
step libarchive build_libarchive
step googletest build_googletest
step qtbase build_qtbase

ln -sfn "$key" "$cache_root/current"
# The sources and build trees are only needed while building.
rm -rf "$work"
say "ready: $prefix (cache/current); took $(( $(date +%s) - started )) s"
