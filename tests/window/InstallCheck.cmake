# Installs the build the way a user does (--strip), and checks what the
# desktop gets from it:
#  - into a scratch DESTDIR under a prefix other than the configured one, with
#    a blank in it: the program stripped, the menu entry naming the installed
#    program, passing desktop-file-validate, and the icons of every size;
#  - for real into a prefix with a blank and the characters that the menu
#    entry's Exec must quote: `gio launch` of the installed entry starts the
#    installed program (a stand-in script takes its place, since the real one
#    would open its first-run dialog);
#  - the uninstaller: it removes what the installs into a prefix put there and
#    nothing else, keeps the settings file unless purged, refuses while the
#    program runs and refuses a manifest that points outside the prefix.
#   cmake -DBUILD_DIR=<build folder> -DSCRATCH=<scratch folder> -DREADELF=<readelf>
#         -DDESKTOP_FILE_VALIDATE=<desktop-file-validate> -DGIO=<gio> -DBASH=<bash>
#         -DFLOCK=<flock> -DUNINSTALL=<scripts/uninstall.sh> -P InstallCheck.cmake
foreach(tool READELF DESKTOP_FILE_VALIDATE GIO BASH FLOCK UNINSTALL)
  if(NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "${tool} is missing (\"${${tool}}\"); scripts/install-deps.sh installs the tools")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")

function(install_into prefix)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${ARGN} ${CMAKE_COMMAND} --install "${BUILD_DIR}" --strip --prefix "${prefix}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install --prefix \"${prefix}\" failed:\n${output}")
  endif()
endfunction()

function(require_line file line)
  file(READ "${file}" text)
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the menu entry lacks \"${line}\":\n${text}")
  endif()
endfunction()

# --- layout, under DESTDIR
set(prefix "/opt/marquee install check")
install_into("${prefix}" "DESTDIR=${SCRATCH}/destdir")
set(root "${SCRATCH}/destdir${prefix}")
set(expected bin/marquee share/applications/marquee.desktop share/icons/hicolor/scalable/apps/marquee.svg)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/marquee.png)
endforeach()
foreach(file ${expected})
  if(NOT EXISTS "${root}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

set(desktop "${root}/share/applications/marquee.desktop")
foreach(line "[Desktop Entry]\n" "Type=Application\n" "Exec=\"${prefix}/bin/marquee\"\n" "Icon=marquee\n"
             "StartupWMClass=MARQUEE\n")
  require_line("${desktop}" "${line}")
endforeach()
file(READ "${desktop}" text)
string(FIND "${text}" "${SCRATCH}" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the menu entry names the staging folder DESTDIR:\n${text}")
endif()
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate finds fault with the menu entry:\n${output}\n${text}")
endif()

execute_process(COMMAND "${READELF}" --section-headers --wide "${root}/bin/marquee"
  RESULT_VARIABLE result OUTPUT_VARIABLE sections ERROR_VARIABLE sections)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf cannot read the installed program:\n${sections}")
endif()
foreach(section .symtab .debug_info)
  string(FIND "${sections}" " ${section} " at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the installed program is not stripped: it has ${section}")
  endif()
endforeach()

# The archive and metafile libraries and Qt Svg are opened when an archive,
# a metafile or a drawing first needs them: the program's start does not
# load them, nor the libraries they bring.
execute_process(COMMAND "${READELF}" --dynamic --wide "${root}/bin/marquee"
  RESULT_VARIABLE result OUTPUT_VARIABLE dynamic ERROR_VARIABLE dynamic)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf cannot read the installed program's dynamic section:\n${dynamic}")
endif()
if(NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*libQt6Core")
  message(FATAL_ERROR "no NEEDED entries found in the installed program:\n${dynamic}")
endif()
foreach(library libarchive libwmf libQt6Svg)
  if(dynamic MATCHES "\\(NEEDED\\)[^\n]*${library}")
    message(FATAL_ERROR "the installed program loads ${library} at its start:\n${dynamic}")
  endif()
endforeach()

# --- the menu entry starts the program, for a prefix that needs quoting
# (No "%": GLib looks for the program before it turns "%%" back into "%".)
set(prefix "${SCRATCH}/my games \"best\" $HOME")
install_into("${prefix}")
set(program "${prefix}/bin/marquee")
set(started "${SCRATCH}/started")
file(WRITE "${program}" "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$#\" > '${started}'\n")
file(CHMOD "${program}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
execute_process(COMMAND "${GIO}" launch "${prefix}/share/applications/marquee.desktop"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gio launch of the installed menu entry failed:\n${output}")
endif()
# gio starts the program and returns; give it a moment to run.
foreach(attempt RANGE 100)
  if(EXISTS "${started}")
    break()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
endforeach()
if(NOT EXISTS "${started}")
  message(FATAL_ERROR "gio launch did not start ${program}:\n${output}")
endif()
file(READ "${started}" seen)
if(NOT seen STREQUAL "${program}\n0\n")
  message(FATAL_ERROR "gio launch started the program as:\n${seen}instead of \"${program}\" without arguments")
endif()

# --- uninstall
# Every file and folder under a prefix, relative to it, hidden ones included.
function(tree_of prefix result)
  set(found "")
  if(IS_DIRECTORY "${prefix}")
    file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE "${prefix}" "${prefix}/*")
    list(SORT found)
  endif()
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

function(require_tree prefix when)
  tree_of("${prefix}" found)
  set(expected ${ARGN})
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${when}, ${prefix} holds:\n  ${found}\ninstead of:\n  ${expected}")
  endif()
endfunction()

# Runs the uninstaller (or a command in front of it) and checks its exit code.
function(uninstall expect_success)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expect_success AND NOT result EQUAL 0)
    message(FATAL_ERROR "the uninstall (${ARGN}) failed:\n${output}")
  elseif(NOT expect_success AND result EQUAL 0)
    message(FATAL_ERROR "the uninstall (${ARGN}) should have refused:\n${output}")
  endif()
  set(uninstall_output "${output}" PARENT_SCOPE)
endfunction()

# A prefix of the install's own making: an install over an earlier one, then
# an uninstall that keeps the settings, then a new install and a purge.
set(prefix "${SCRATCH}/uninstall/my games")
set(manifest "${prefix}/share/marquee/install-manifest.txt")
install_into("${prefix}")
# What a start leaves: the settings file (and, from an older version, the
# file it locked).
file(WRITE "${prefix}/bin/RAGE.INI" "[Path]\r\nRage=/games/rage/\r\n")
file(WRITE "${prefix}/bin/.marquee-instance" "")
# A file that an earlier version installed and this one does not.
file(WRITE "${prefix}/share/marquee/earlier.txt" "")
file(APPEND "${manifest}" "file share/marquee/earlier.txt\n")
install_into("${prefix}")

# A running program holds a lock on its folder (an older one on the file).
foreach(lock "${prefix}/bin" "${prefix}/bin/.marquee-instance")
  uninstall(FALSE "${FLOCK}" "${lock}" "${BASH}" "${UNINSTALL}" "${prefix}")
  if(NOT EXISTS "${prefix}/bin/marquee" OR NOT uninstall_output MATCHES "running")
    message(FATAL_ERROR "the uninstall went on while ${lock} was locked:\n${uninstall_output}")
  endif()
endforeach()

uninstall(TRUE "${BASH}" "${UNINSTALL}" "${prefix}")
require_tree("${prefix}" "after an uninstall" bin bin/RAGE.INI)
if(NOT uninstall_output MATCHES "RAGE.INI")
  message(FATAL_ERROR "the uninstall does not say that it kept the settings:\n${uninstall_output}")
endif()

install_into("${prefix}")
# The installed copy of the uninstaller finds its own prefix.
uninstall(TRUE "${BASH}" "${prefix}/share/marquee/uninstall.sh" --purge)
if(EXISTS "${prefix}")
  tree_of("${prefix}" found)
  message(FATAL_ERROR "after a purge, the prefix the install made is still there, holding:\n  ${found}")
endif()

# A prefix that holds the user's own files: they stay, as do the folders that
# were there before, however empty.
set(prefix "${SCRATCH}/uninstall/home/.local")
set(manifest "${prefix}/share/marquee/install-manifest.txt")
set(own bin bin/other-program share share/applications share/applications/other.desktop share/icons)
file(WRITE "${prefix}/bin/other-program" "")
file(WRITE "${prefix}/share/applications/other.desktop" "")
file(MAKE_DIRECTORY "${prefix}/share/icons")
install_into("${prefix}")
file(WRITE "${prefix}/bin/RAGE.INI" "")

# A manifest that names anything outside the prefix is refused before a file goes.
set(outside "${SCRATCH}/uninstall/outside")
file(WRITE "${outside}" "")
file(READ "${manifest}" listed)
foreach(entry "file ../../outside" "file share/../../../outside" "file ${outside}" "folder .." "file bin/./marquee"
              "file " "program-folder ../..")
  file(WRITE "${manifest}" "${listed}${entry}\n")
  uninstall(FALSE "${BASH}" "${UNINSTALL}" "${prefix}")
  if(NOT EXISTS "${outside}" OR NOT EXISTS "${prefix}/bin/marquee")
    message(FATAL_ERROR "the uninstall removed files for the manifest entry \"${entry}\":\n${uninstall_output}")
  endif()
endforeach()
file(WRITE "${manifest}" "${listed}")

uninstall(TRUE "${BASH}" "${UNINSTALL}" --purge "${prefix}")
require_tree("${prefix}" "after a purge" ${own})

file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "install layout, menu entry and uninstall as expected")
