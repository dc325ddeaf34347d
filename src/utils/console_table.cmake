# The console table printer (hotkey table, statistics).
target_sources(grindle_utils PRIVATE ${CMAKE_CURRENT_LIST_DIR}/console_table.cpp)
