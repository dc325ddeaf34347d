# Template store and searches, screen objects and the HUD mask.
target_sources(grindle_screen PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/template_finder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/template_search_all.cpp
  ${CMAKE_CURRENT_LIST_DIR}/template_wait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/misc_templates.cpp)
target_link_libraries(grindle_screen PUBLIC ${OpenCV_LIBS} fmt::fmt)
