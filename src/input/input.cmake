# Mouse motion and clicks, the key sender and hotkeys.
target_sources(grindle_input PRIVATE ${CMAKE_CURRENT_LIST_DIR}/custom_mouse.cpp ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp)
target_link_libraries(grindle_input PUBLIC grindle_screen ${OpenCV_LIBS})

# Watch the mouse motion on any window: grindle-mouse-demo --title 'REGEX'.
add_executable(grindle-mouse-demo ${CMAKE_CURRENT_LIST_DIR}/mouse_demo_main.cpp)
target_link_libraries(grindle-mouse-demo PRIVATE grindle_input grindle_platform grindle_warnings)
