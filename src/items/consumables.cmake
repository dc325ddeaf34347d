# The consumable needs, the belt and drinking potions.
target_sources(grindle_items PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/consumables/needs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/consumables/belt.cpp)
target_link_libraries(grindle_items PUBLIC grindle_screen grindle_input grindle_ui_menus)
