# The simulated game's in-game screen (world, HUD, panels, game menu, death, corpse) and the
# loading, game-creation and black screens, drawn from the forged pictures.
target_sources(grindle_sim PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/screens/pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/ingame_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/ingame_hud.cpp)
target_link_libraries(grindle_sim PUBLIC grindle_forge)
if(COMMAND grindle_sim_module)
  grindle_sim_module(ingame ${CMAKE_CURRENT_LIST_DIR}/screens/ingame.cpp)
endif()
