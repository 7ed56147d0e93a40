# `cmake --install`: the program folder as the build tree has it (the program, its Resources folder
# and the papers and size presets delivered with it, all beside the program, which finds them
# relative to its own folder), plus a link in bin/ for the command line. The program resolves the
# link to its real folder.
set(TINTORA_INSTALL_PROGRAM_DIR "lib/tintora" CACHE STRING "Program folder below the install prefix")

if(TARGET tintora)
  install(TARGETS tintora RUNTIME DESTINATION ${TINTORA_INSTALL_PROGRAM_DIR})
  # The folders written at build time; the names are those of the English string file (the paper
  # folder and the size preset folder).
  foreach(_folder Resources Canvases "Size Presets")
    install(DIRECTORY "${CMAKE_BINARY_DIR}/bin/${_folder}" DESTINATION ${TINTORA_INSTALL_PROGRAM_DIR})
  endforeach()
  file(RELATIVE_PATH _program_from_bin "/prefix/bin" "/prefix/${TINTORA_INSTALL_PROGRAM_DIR}/tintora")
  install(CODE "
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${_bin}\")
    file(CREATE_LINK \"${_program_from_bin}\" \"\${_bin}/tintora\" SYMBOLIC)
    message(STATUS \"Installing: \${_bin}/tintora -> ${_program_from_bin}\")")
endif()
