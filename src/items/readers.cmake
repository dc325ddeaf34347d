# Reading item tooltips and ground labels into item records.
target_sources(grindle_items PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/item_quality.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stat_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tooltip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ground_loot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loot_overlay.cpp)
target_link_libraries(grindle_items PUBLIC grindle_screen grindle_item_data grindle_gnip grindle_utils ${OpenCV_LIBS}
  nlohmann_json::nlohmann_json fmt::fmt)
