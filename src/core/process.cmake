# Game process control: start, detect and end the game; end the program safely.
target_sources(grindle_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/process.cpp)
target_link_libraries(grindle_core PUBLIC grindle_platform PRIVATE fmt::fmt)
