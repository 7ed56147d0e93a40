# `cmake --install`: the program folder as the build tree has it (the program, its Resources folder
# and the papers, size presets and stencil collections delivered with it, all beside the program,
# which finds them relative to its own folder), plus a link in bin/ for the command line. The program resolves the
# link to its real folder.
set(TINTORA_INSTALL_PROGRAM_DIR "lib/tintora" CACHE STRING "Program folder below the install prefix")

if(TARGET tintora)
  install(TARGETS tintora RUNTIME DESTINATION ${TINTORA_INSTALL_PROGRAM_DIR})
  # The helper that decodes TIFF pictures behind a wall; the program starts it from its own folder.
  install(TARGETS tintora-isolated-decoder RUNTIME DESTINATION ${TINTORA_INSTALL_PROGRAM_DIR})
  # The folders written at build time; the names are those of the English string file (the paper
  # folder, the size preset folder and the stencil collection folder).
  foreach(_folder Resources Canvases "Size Presets" "Stencil Collections")
    install(DIRECTORY "${CMAKE_BINARY_DIR}/bin/${_folder}" DESTINATION ${TINTORA_INSTALL_PROGRAM_DIR})
  endforeach()
  file(RELATIVE_PATH _program_from_bin "/prefix/bin" "/prefix/${TINTORA_INSTALL_PROGRAM_DIR}/tintora")
  install(CODE "
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${_bin}\")
    file(CREATE_LINK \"${_program_from_bin}\" \"\${_bin}/tintora\" SYMBOLIC)
    message(STATUS \"Installing: \${_bin}/tintora -> ${_program_from_bin}\")")
endif()

# The thumbnail host and its two libraries beside the program (the host loads them from its own
# folder), with a link in bin/ for the thumbnail service's entry, which names the command alone.
if(TARGET tintora-thumbnailer)
  install(TARGETS tintora-thumbnailer RUNTIME DESTINATION ${TINTORA_INSTALL_PROGRAM_DIR})
  install(TARGETS TZThumb TZ3Thumb64 LIBRARY DESTINATION ${TINTORA_INSTALL_PROGRAM_DIR})
  file(RELATIVE_PATH _host_from_bin "/prefix/bin" "/prefix/${TINTORA_INSTALL_PROGRAM_DIR}/tintora-thumbnailer")
  install(CODE "
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${_bin}\")
    file(CREATE_LINK \"${_host_from_bin}\" \"\${_bin}/tintora-thumbnailer\" SYMBOLIC)
    message(STATUS \"Installing: \${_bin}/tintora-thumbnailer -> ${_host_from_bin}\")")
endif()

# Desktop integration: the menu entry, the icons in the theme's usual sizes (drawn by
# resources/art/make_art.py with the window icon, image 130) and the painting file type, so a file
# manager opens painting files with the program. Caches (the MIME database, the icon cache) are
# refreshed by the packaging system, not here, so staged installs (DESTDIR) stay untouched.
include(GNUInstallDirs)
set(TINTORA_DESKTOP_SOURCE "${PROJECT_SOURCE_DIR}/resources/desktop")
set(TINTORA_ICON_SIZES 16 32 48 64 128 256)
if(TARGET tintora)
  install(FILES "${TINTORA_DESKTOP_SOURCE}/tintora.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${TINTORA_DESKTOP_SOURCE}/tintora.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages")
  # The thumbnail service runs the host for painting files.
  install(FILES "${TINTORA_DESKTOP_SOURCE}/tintora.thumbnailer" DESTINATION "${CMAKE_INSTALL_DATADIR}/thumbnailers")
  foreach(_size ${TINTORA_ICON_SIZES})
    install(FILES "${PROJECT_SOURCE_DIR}/resources/art/icons/icon-${_size}.png"
      DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps" RENAME tintora.png)
  endforeach()

  # The installed tree, checked by a script: installs into a folder of the build tree and looks at
  # what arrived, validating the entry and the file type with the system's tools where they exist.
  if(TINTORA_TESTS)
    string(REPLACE ";" "," _sizes "${TINTORA_ICON_SIZES}")
    add_test(NAME devtools.DesktopInstall
      COMMAND ${CMAKE_COMMAND}
        -DBUILD_DIR=${CMAKE_BINARY_DIR}
        -DPREFIX=${CMAKE_BINARY_DIR}/install-check
        -DDATADIR=${CMAKE_INSTALL_DATADIR}
        -DPROGRAM_DIR=${TINTORA_INSTALL_PROGRAM_DIR}
        -DICON_SIZES=${_sizes}
        -DWINDOW_ICON=${PROJECT_SOURCE_DIR}/resources/art/icon.png
        -P ${PROJECT_SOURCE_DIR}/tests/devtools/DesktopInstall.cmake)
    set_tests_properties(devtools.DesktopInstall PROPERTIES LABELS devtools)
  endif()
endif()
