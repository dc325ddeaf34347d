# The out-of-game screens: hero selection, Play and difficulty, loading, the server-error dialog.
# Its own library: it clicks through the screen objects' actions and reads the hero's name with
# the OCR, both of which sit above the screen library.
grindle_library(grindle_ui_menus
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ui/character_select.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/error_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/loading.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/main_menu.cpp
  DEPS grindle_screen grindle_ui_actions grindle_input grindle_ocr grindle_core fmt::fmt)
