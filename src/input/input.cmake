# Mouse motion and clicks, the key sender and hotkeys; clicking and hovering screen objects.
target_sources(grindle_input PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/custom_mouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_actions.cpp)
target_link_libraries(grindle_input PUBLIC grindle_screen ${OpenCV_LIBS})
