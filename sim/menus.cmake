# The out-of-game screens: hero selection, the difficulty choice, the server-issues dialog and the
# way into a game (creating game, black, loading, the act 5 town).
if(COMMAND grindle_sim_module)
  grindle_sim_module(hero_selection ${CMAKE_CURRENT_LIST_DIR}/screens/hero_selection.cpp)
endif()
