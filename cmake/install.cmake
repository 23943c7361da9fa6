# Installation rules: the program, and on freedesktop systems a menu entry and
# its icon.
#
#   cmake --install build --prefix ~/.local
#
# The program keeps its settings file RAGE.INI in its own folder, so the
# folder it is installed into must be writable for the user who runs it (a
# per-user prefix such as ~/.local is); the first run says so otherwise.
include(GNUInstallDirs)

# The program links system libraries only: it needs no run path of its own
# (and its build-tree binary has none that the install step could rewrite).
set_target_properties(marquee PROPERTIES INSTALL_RPATH "")
install(TARGETS marquee RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icon.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME marquee.svg)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icon-256.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME marquee.png)

  # The menu entry names the program by its full path, which is known only at
  # install time (cmake --install --prefix may differ from the configured prefix).
  set(MARQUEE_DESKTOP_FILE ${CMAKE_BINARY_DIR}/install-generated/marquee.desktop)
  install(CODE "
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_BINDIR}\")
      set(MARQUEE_EXEC \"${CMAKE_INSTALL_BINDIR}/marquee\")
    else()
      set(MARQUEE_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/marquee\")
    endif()
    configure_file(\"${PROJECT_SOURCE_DIR}/cmake/marquee.desktop.in\" \"${MARQUEE_DESKTOP_FILE}\" @ONLY)
  ")
  install(FILES ${MARQUEE_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
