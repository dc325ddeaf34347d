# Template store and searches, screen objects and the HUD mask.
target_sources(grindle_screen PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/template_finder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/template_search_all.cpp
  ${CMAKE_CURRENT_LIST_DIR}/template_wait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/misc_templates.cpp)
target_link_libraries(grindle_screen PUBLIC grindle_misc ${OpenCV_LIBS} fmt::fmt)

# Clicking and hovering screen objects: above the mouse, which itself searches templates.
grindle_library(grindle_ui_actions
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_actions.cpp
  DEPS grindle_screen grindle_input)
