# Mouse motion and clicks, the key sender and hotkeys.
target_sources(grindle_input PRIVATE ${CMAKE_CURRENT_LIST_DIR}/custom_mouse.cpp ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp)
target_link_libraries(grindle_input PUBLIC grindle_screen ${OpenCV_LIBS})
