# Warnings for the project's own targets. Third-party headers come in as system headers.
add_library(grindle_warnings INTERFACE)
if(MSVC)
  target_compile_options(grindle_warnings INTERFACE /W4 /permissive-)
else()
  target_compile_options(grindle_warnings INTERFACE -Wall -Wextra -Wpedantic
    -Wnon-virtual-dtor -Wno-missing-field-initializers $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
endif()

# grindle_library(NAME SOURCES ... [DEPS ...]) - one static library per subsystem.
function(grindle_library name)
  cmake_parse_arguments(GL "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${GL_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${GL_DEPS} PRIVATE grindle_warnings ${GL_PRIVATE_DEPS})
endfunction()

# grindle_fragments() - includes every *.cmake file of the current folder, in name order.
# Folders shared by several parts of the program (core, screen, items, sim, ...) keep one
# fragment per part, e.g. src/core/config.cmake adds the configuration's sources to grindle_core.
macro(grindle_fragments)
  file(GLOB _grindle_fragments ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT _grindle_fragments)
  foreach(_f ${_grindle_fragments})
    include(${_f})
  endforeach()
endmacro()

# grindle_subsystem(NAME) - an empty static library that fragments add sources to with
# target_sources(NAME PRIVATE ...) and dependencies with target_link_libraries(NAME PUBLIC ...).
function(grindle_subsystem name)
  # An anchor source keeps the library valid while its folder has no fragment yet.
  set(_anchor ${CMAKE_CURRENT_BINARY_DIR}/${name}_anchor.cpp)
  if(NOT EXISTS ${_anchor})
    file(WRITE ${_anchor} "namespace { [[maybe_unused]] int anchor = 0; }\n")
  endif()
  add_library(${name} STATIC ${_anchor})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE grindle_warnings)
endfunction()

# grindle_add_subdirectories() - adds every sub-folder of the current folder that has a
# CMakeLists.txt, in name order (link order between targets is resolved by CMake).
macro(grindle_add_subdirectories)
  file(GLOB _grindle_subdirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _grindle_subdirs)
  foreach(_d ${_grindle_subdirs})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_d} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_d}/CMakeLists.txt)
      add_subdirectory(${_d})
    endif()
  endforeach()
endmacro()
