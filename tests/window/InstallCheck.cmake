# Installs the build the way a user does (--strip), and checks what the
# desktop gets from it:
#  - into a scratch DESTDIR under a prefix other than the configured one, with
#    a blank in it: the program stripped, the menu entry naming the installed
#    program, passing desktop-file-validate, and the icons of every size;
#  - for real into a prefix with a blank and the characters that the menu
#    entry's Exec must quote: `gio launch` of the installed entry starts the
#    installed program (a stand-in script takes its place, since the real one
#    would open its first-run dialog).
#   cmake -DBUILD_DIR=<build folder> -DSCRATCH=<scratch folder> -DREADELF=<readelf>
#         -DDESKTOP_FILE_VALIDATE=<desktop-file-validate> -DGIO=<gio> -P InstallCheck.cmake
foreach(tool READELF DESKTOP_FILE_VALIDATE GIO)
  if(NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "${tool} is missing (\"${${tool}}\"); scripts/install-deps.sh installs it")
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

file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "install layout and menu entry as expected")
