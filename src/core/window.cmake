# The game window: finding it, its client origin, topmost.
target_sources(grindle_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/window.cpp)
target_link_libraries(grindle_core PUBLIC grindle_platform PRIVATE PkgConfig::PCRE2)
