# Shared build rules: compiler flags, one static library per source folder, and the test,
# benchmark and fuzz target helpers.

# Results are fixed to the bit in single precision: no fused multiply-add contraction, no fast-math.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra -Wno-unused-parameter)

if(TINTORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(Threads REQUIRED)

# Headers the build writes (framework/core/gTextIds.h, the names of the texts) live below this
# folder, which is an include root of every library.
set(TINTORA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

# tintora_library(NAME <target> [DEPS <targets...>] [PUBLIC_LIBS <libs...>] [NO_TEXT_IDS])
# Builds every .cpp of the calling folder (recursively, except subfolders that are libraries of
# their own) into one static library. The repository root is the include root, so code includes
# another folder's header as "framework/core/gCString.h". A library waits for the header of text
# names unless it is NO_TEXT_IDS (the ones the tool that writes it is built from).
function(tintora_library)
  cmake_parse_arguments(TL "NO_TEXT_IDS" "NAME" "DEPS;PUBLIC_LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_ex ${TL_EXCLUDE})
    list(FILTER _src EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${_ex}/")
  endforeach()
  if(_src)
    add_library(${TL_NAME} STATIC ${_src})
    target_include_directories(${TL_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${TINTORA_GENERATED_DIR})
    target_link_libraries(${TL_NAME} PUBLIC ${TL_DEPS} ${TL_PUBLIC_LIBS})
    if(NOT TL_NO_TEXT_IDS)
      add_dependencies(${TL_NAME} tz_text_ids)
    endif()
  else()
    add_library(${TL_NAME} INTERFACE)
    target_include_directories(${TL_NAME} INTERFACE ${PROJECT_SOURCE_DIR} ${TINTORA_GENERATED_DIR})
    target_link_libraries(${TL_NAME} INTERFACE ${TL_DEPS} ${TL_PUBLIC_LIBS})
  endif()
endfunction()
