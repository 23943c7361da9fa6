# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads,
# for std::thread), against the libraries that scripts/windows/build-deps.sh
# cross-built into its cache.
#
# The libraries are looked for in MARQUEE_WINDOWS_PREFIX when that is set
# (variable or environment), else in the cache's "current" entry:
# ${MARQUEE_WINDOWS_DEPS:-$HOME/.cache/marquee-windows-deps}/current.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MARQUEE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MARQUEE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARQUEE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${MARQUEE_MINGW}-windres)
set(CMAKE_AR ${MARQUEE_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${MARQUEE_MINGW}-ranlib CACHE FILEPATH "")

if(NOT MARQUEE_WINDOWS_PREFIX)
  if(DEFINED ENV{MARQUEE_WINDOWS_PREFIX})
    set(MARQUEE_WINDOWS_PREFIX "$ENV{MARQUEE_WINDOWS_PREFIX}")
  elseif(DEFINED ENV{MARQUEE_WINDOWS_DEPS})
    set(MARQUEE_WINDOWS_PREFIX "$ENV{MARQUEE_WINDOWS_DEPS}/current")
  elseif(DEFINED ENV{HOME})
    set(MARQUEE_WINDOWS_PREFIX "$ENV{HOME}/.cache/marquee-windows-deps/current")
  endif()
endif()
# Try-compile projects get the toolchain file again: pass the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MARQUEE_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${MARQUEE_MINGW})
if(MARQUEE_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${MARQUEE_WINDOWS_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${MARQUEE_WINDOWS_PREFIX}")
  # pkg-config must see the cross-built libraries only, never the host's.
  set(ENV{PKG_CONFIG_LIBDIR} "${MARQUEE_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's host Qt supplies moc, rcc and uic for the Windows Qt.
if(NOT QT_HOST_PATH)
  set(QT_HOST_PATH /usr)
endif()
if(NOT QT_HOST_PATH_CMAKE_DIR AND EXISTS /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QT_HOST_PATH QT_HOST_PATH_CMAKE_DIR)

# The test programs run through Wine, with the libraries' DLLs on its path.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh)
endif()
