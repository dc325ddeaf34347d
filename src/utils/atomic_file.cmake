# Writing a file whole or not at all (a temporary file renamed over the old one).
target_sources(grindle_utils PRIVATE ${CMAKE_CURRENT_LIST_DIR}/atomic_file.cpp)
