# Game process control: start, detect and end the game; end the program safely.
target_sources(grindle_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/process.cpp)
target_link_libraries(grindle_core PUBLIC grindle_platform PRIVATE fmt::fmt)
# The program's GameUi for restart_game: it needs the screen and input subsystems, which build on
# the core, so it is a library of its own that the program links.
grindle_library(grindle_process_ui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_ui.cpp
  DEPS grindle_core grindle_screen grindle_ui_menus grindle_input)
