# Installation rules: the program, and on freedesktop systems a menu entry and
# its icons.
#
#   cmake --preset install && cmake --build --preset install
#   cmake --install build-install --strip --prefix ~/.local
#
# The program keeps its settings file RAGE.INI in its own folder, so the
# folder it is installed into must be writable for the user who runs it (a
# per-user prefix such as ~/.local is); the first run says so otherwise.
include(GNUInstallDirs)

if(UNIX AND NOT APPLE)
  # The manifest of what this install puts down, beside the uninstaller that
  # reads it (see InstallManifest.cmake). This step notes which of the
  # install's folders are new; the one at the end of this file writes it.
  set(MARQUEE_MANIFEST_DIR ${CMAKE_INSTALL_DATADIR}/marquee)
  set(MARQUEE_MANIFEST_FOLDERS ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR}/applications ${MARQUEE_MANIFEST_DIR}
    ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256)
    list(APPEND MARQUEE_MANIFEST_FOLDERS ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  set(MARQUEE_MANIFEST_SETTINGS "
    set(MARQUEE_MANIFEST_FOLDERS \"${MARQUEE_MANIFEST_FOLDERS}\")
    set(MARQUEE_PROGRAM_FOLDER \"${CMAKE_INSTALL_BINDIR}\")
    set(MARQUEE_MANIFEST \"${MARQUEE_MANIFEST_DIR}/install-manifest.txt\")
  ")
  install(CODE "${MARQUEE_MANIFEST_SETTINGS}
    set(MARQUEE_MANIFEST_STEP begin)
    include(\"${PROJECT_SOURCE_DIR}/cmake/InstallManifest.cmake\")
  ")
endif()

# The program links system libraries only: it needs no run path of its own
# (and its build-tree binary has none that the install step could rewrite).
set_target_properties(marquee PROPERTIES INSTALL_RPATH "")
install(TARGETS marquee RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icon.svg DESTINATION ${icons}/scalable/apps RENAME marquee.svg)
  # The sizes of the icon theme, rendered from icon.svg by tools/render-assets.sh.
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icon-${size}.png
      DESTINATION ${icons}/${size}x${size}/apps RENAME marquee.png)
  endforeach()

  # The menu entry names the program by its full path, which is known only at
  # install time (cmake --install --prefix may differ from the configured prefix).
  set(MARQUEE_DESKTOP_FILE ${CMAKE_BINARY_DIR}/install-generated/marquee.desktop)
  install(CODE "
    set(MARQUEE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(MARQUEE_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/marquee.desktop.in\")
    set(MARQUEE_DESKTOP_FILE \"${MARQUEE_DESKTOP_FILE}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/DesktopEntry.cmake\")
  ")
  install(FILES ${MARQUEE_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  # The uninstaller goes with the program, so that removing it needs no clone.
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/uninstall.sh DESTINATION ${MARQUEE_MANIFEST_DIR})
  install(CODE "${MARQUEE_MANIFEST_SETTINGS}
    set(MARQUEE_MANIFEST_STEP end)
    include(\"${PROJECT_SOURCE_DIR}/cmake/InstallManifest.cmake\")
  ")
endif()
