# The simulated game as a process: what starting D2R.exe does, and its start-up and intro screens.
target_sources(grindle_sim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/process_game.cpp)
grindle_sim_module(process_screens ${CMAKE_CURRENT_LIST_DIR}/process_screens.cpp)
