# Program start-up (testable functions) and the grindle executable (build/src/core/grindle).
grindle_library(grindle_entry
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/entry.cpp ${CMAKE_CURRENT_LIST_DIR}/action_runner.cpp
  DEPS grindle_core grindle_platform grindle_messages grindle_misc grindle_utils
  PRIVATE_DEPS fmt::fmt)
add_executable(grindle ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(grindle PRIVATE grindle_entry grindle_process_ui grindle_warnings)
set_target_properties(grindle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
