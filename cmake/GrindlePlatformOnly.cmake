# GRINDLE_PLATFORM_ONLY: the platform layer and the tests of the Windows back end, nothing else.
# GoogleTest is built from Debian's source package (googletest, in /usr/src/googletest), since
# there are no mingw builds of it to install.
add_subdirectory(${PROJECT_SOURCE_DIR}/src/platform ${CMAKE_BINARY_DIR}/src/platform)

if(NOT GRINDLE_BUILD_TESTS)
  return()
endif()
enable_testing()

set(GRINDLE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS ${GRINDLE_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${GRINDLE_GTEST_SOURCE_DIR} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${GRINDLE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(_t gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${_t})
    add_library(GTest::${_t} ALIAS ${_t})
  endif()
endforeach()

# The same signature as the full build's grindle_add_test; the whole program is one CTest
# test, run through CMAKE_CROSSCOMPILING_EMULATOR (Wine) when cross-compiling.
function(grindle_add_test name)
  cmake_parse_arguments(GT "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT GT_LABELS)
    set(GT_LABELS unit)
  endif()
  if(NOT GT_TIMEOUT)
    set(GT_TIMEOUT 300)
  endif()
  add_executable(${name} ${GT_SOURCES})
  target_link_libraries(${name} PRIVATE ${GT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main grindle_warnings)
  target_compile_definitions(${name} PRIVATE GRINDLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${GT_LABELS}" TIMEOUT ${GT_TIMEOUT})
endfunction()

add_subdirectory(${PROJECT_SOURCE_DIR}/tests/win32 ${CMAKE_BINARY_DIR}/tests/win32)
