# Installs the build tree into PREFIX and checks the desktop integration that arrived: the menu
# entry (validated when desktop-file-validate is there), the icons at their sizes, the painting file
# type (compiled with update-mime-database when it is there), and the program, licences and the
# folders delivered with it (papers, size presets, the default stencil collection) beside it.
# cmake -DBUILD_DIR=... -DPREFIX=... -DDATADIR=share -DPROGRAM_DIR=lib/tintora -DICON_SIZES=16,32
#       -DWINDOW_ICON=.../icon.png -P DesktopInstall.cmake
cmake_minimum_required(VERSION 3.25)

set(_failures "")
macro(fail message)
  string(APPEND _failures "  ${message}\n")
endmacro()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "install failed (${_rc}): ${_err}")
endif()

set(_data "${PREFIX}/${DATADIR}")
set(_entry "${_data}/applications/tintora.desktop")
set(_mime "${_data}/mime/packages/tintora.xml")
foreach(_file "${_entry}" "${_mime}" "${PREFIX}/${PROGRAM_DIR}/tintora"
    "${PREFIX}/${PROGRAM_DIR}/Resources/system.grf" "${PREFIX}/${PROGRAM_DIR}/Resources/fonts/LICENSE"
    "${PREFIX}/${PROGRAM_DIR}/tintora-thumbnailer" "${PREFIX}/${PROGRAM_DIR}/tintora-isolated-decoder"
    "${PREFIX}/${PROGRAM_DIR}/TZThumb.so"
    "${PREFIX}/${PROGRAM_DIR}/TZ3Thumb64.so" "${_data}/thumbnailers/tintora.thumbnailer")
  if(NOT EXISTS "${_file}")
    fail("missing: ${_file}")
  endif()
endforeach()

# The folders the build writes beside the program arrive whole: each holds what the build tree's has.
foreach(_folder Canvases "Size Presets" "Stencil Collections")
  file(GLOB_RECURSE _built RELATIVE "${BUILD_DIR}/bin/${_folder}" "${BUILD_DIR}/bin/${_folder}/*")
  if(NOT _built)
    fail("the build tree's \"${_folder}\" folder is empty")
  endif()
  foreach(_file ${_built})
    if(NOT EXISTS "${PREFIX}/${PROGRAM_DIR}/${_folder}/${_file}")
      fail("missing: ${PREFIX}/${PROGRAM_DIR}/${_folder}/${_file}")
    endif()
  endforeach()
endforeach()

# The command the entry runs is the link in bin/, and it reaches the program.
if(NOT IS_SYMLINK "${PREFIX}/bin/tintora" OR NOT EXISTS "${PREFIX}/bin/tintora")
  fail("bin/tintora is not a link to the program")
endif()

# The thumbnail service's entry runs the host through its link in bin/ for painting files.
if(NOT IS_SYMLINK "${PREFIX}/bin/tintora-thumbnailer" OR NOT EXISTS "${PREFIX}/bin/tintora-thumbnailer")
  fail("bin/tintora-thumbnailer is not a link to the thumbnail host")
endif()
if(EXISTS "${_data}/thumbnailers/tintora.thumbnailer")
  file(STRINGS "${_data}/thumbnailers/tintora.thumbnailer" _lines)
  foreach(_want "Exec=tintora-thumbnailer -s %s %i %o" "MimeType=application/x-tintora-painting;")
    if(NOT _want IN_LIST _lines)
      fail("tintora.thumbnailer lacks the line \"${_want}\"")
    endif()
  endforeach()
endif()

# Each icon is a PNG of its size; the 64-pixel one is the window's own icon.
string(REPLACE "," ";" _sizes "${ICON_SIZES}")
foreach(_size ${_sizes})
  set(_icon "${_data}/icons/hicolor/${_size}x${_size}/apps/tintora.png")
  if(NOT EXISTS "${_icon}")
    fail("missing icon: ${_icon}")
    continue()
  endif()
  file(READ "${_icon}" _head LIMIT 24 HEX)
  string(SUBSTRING "${_head}" 32 16 _dimensions)
  string(SUBSTRING "${_head}" 0 16 _signature)
  string(SUBSTRING "${_dimensions}" 0 8 _wide)
  string(SUBSTRING "${_dimensions}" 8 8 _high)
  math(EXPR _w "0x${_wide}")
  math(EXPR _h "0x${_high}")
  if(NOT _signature STREQUAL "89504e470d0a1a0a" OR NOT _w EQUAL _size OR NOT _h EQUAL _size)
    fail("${_icon}: not a ${_size} x ${_size} PNG (${_w} x ${_h})")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${_data}/icons/hicolor/64x64/apps/tintora.png" "${WINDOW_ICON}"
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  fail("the 64-pixel desktop icon differs from the window icon: run resources/art/make_art.py")
endif()

# The entry names the installed command, icon and file type.
if(EXISTS "${_entry}")
  file(STRINGS "${_entry}" _lines)
  foreach(_want "Exec=tintora %f" "Icon=tintora" "MimeType=application/x-tintora-painting;")
    if(NOT _want IN_LIST _lines)
      fail("tintora.desktop lacks the line \"${_want}\"")
    endif()
  endforeach()
  find_program(_validate desktop-file-validate)
  if(_validate)
    execute_process(COMMAND "${_validate}" "${_entry}" RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    if(NOT _rc EQUAL 0 OR NOT _out STREQUAL "")
      fail("desktop-file-validate: ${_out}")
    endif()
  else()
    message(STATUS "desktop-file-validate not installed: the entry is not validated")
  endif()
endif()

# The file type compiles into a MIME database that knows the extension and the maker line.
find_program(_update update-mime-database)
if(_update AND EXISTS "${_mime}")
  execute_process(COMMAND "${_update}" "${_data}/mime" RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _out)
  if(NOT _rc EQUAL 0)
    fail("update-mime-database: ${_out}")
  else()
    file(STRINGS "${_data}/mime/globs2" _globs REGEX "tintora")
    if(NOT _globs MATCHES "application/x-tintora-painting:\\*\\.tzp")
      fail("the MIME database has no *.tzp glob: ${_globs}")
    endif()
    file(READ "${_data}/mime/magic" _magic HEX)
    # "Quillmoor Labs Project file. " CR LF
    string(HEX "Quillmoor Labs Project file. " _maker)
    if(NOT _magic MATCHES "${_maker}0d0a")
      fail("the MIME database has no maker-line magic")
    endif()
  endif()
elseif(NOT _update)
  message(STATUS "update-mime-database not installed: the file type is not compiled")
endif()

if(NOT _failures STREQUAL "")
  message(FATAL_ERROR "desktop integration:\n${_failures}")
endif()
message(STATUS "desktop integration installed and valid in ${PREFIX}")
