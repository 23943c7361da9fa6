# Installs the build into a scratch DESTDIR under a prefix other than the
# configured one, and checks the layout: the program, the menu entry naming
# the program by its installed path, and the two icons.
#   cmake -DBUILD_DIR=<build folder> -DSCRATCH=<scratch folder> -P InstallCheck.cmake
file(REMOVE_RECURSE "${SCRATCH}")
set(prefix "/opt/marquee-install-check")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${SCRATCH}" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(root "${SCRATCH}${prefix}")
foreach(expected bin/marquee share/applications/marquee.desktop
                 share/icons/hicolor/scalable/apps/marquee.svg share/icons/hicolor/256x256/apps/marquee.png)
  if(NOT EXISTS "${root}/${expected}")
    message(FATAL_ERROR "not installed: ${expected}\n${output}")
  endif()
endforeach()

file(READ "${root}/share/applications/marquee.desktop" desktop)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=${prefix}/bin/marquee\n" "Icon=marquee\n")
  string(FIND "${desktop}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the menu entry lacks \"${line}\":\n${desktop}")
  endif()
endforeach()
string(FIND "${desktop}" "${SCRATCH}" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the menu entry names the staging folder DESTDIR:\n${desktop}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "install layout as expected")
