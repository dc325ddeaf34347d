# The in-game view, the skill bar and the player bar: actions and checks on the game view itself.
# Its own library: it clicks through the screen objects' actions and reads text with the OCR, both
# of which sit above the screen library.
grindle_library(grindle_ui_ingame
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ui/view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/skills.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/player_bar.cpp
  DEPS grindle_screen grindle_ui_actions grindle_input grindle_ocr grindle_misc grindle_core
  PRIVATE_DEPS fmt::fmt ${OpenCV_LIBS})
