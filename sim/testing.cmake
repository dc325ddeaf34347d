# The test fixture other tests use to run bot code against the simulated game.
add_library(grindle_sim_testing STATIC ${CMAKE_CURRENT_LIST_DIR}/testing/session.cpp)
target_include_directories(grindle_sim_testing PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(grindle_sim_testing PUBLIC grindle_sim grindle_platform_sim grindle_screen grindle_utils
  PRIVATE grindle_warnings)
