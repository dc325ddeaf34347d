# Configuration: the INI reader, value conversions and the Config singleton.
target_sources(grindle_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ini.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config.cpp)
target_link_libraries(grindle_core PUBLIC fmt::fmt PRIVATE nlohmann_json::nlohmann_json)
