# Screen capture and the coordinate frames.
target_sources(grindle_screen PRIVATE ${CMAKE_CURRENT_LIST_DIR}/screen.cpp ${CMAKE_CURRENT_LIST_DIR}/frame.cpp ${CMAKE_CURRENT_LIST_DIR}/screen_settings.cpp)
target_link_libraries(grindle_screen PUBLIC ${OpenCV_LIBS})
