# Warnings for the project's own targets. Third-party headers come in as system headers.
add_library(grindle_warnings INTERFACE)
if(MSVC)
  target_compile_options(grindle_warnings INTERFACE /W4 /permissive-)
else()
  target_compile_options(grindle_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Wno-missing-field-initializers)
endif()

# grindle_library(NAME SOURCES ... [DEPS ...]) - one static library per subsystem.
function(grindle_library name)
  cmake_parse_arguments(GL "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${GL_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${GL_DEPS} PRIVATE grindle_warnings ${GL_PRIVATE_DEPS})
endfunction()
