# Life, mana, the mercenary's life bar and the belt of the in-game screen.
target_sources(grindle_sim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/screens/vitals_draw.cpp)
if(COMMAND grindle_sim_module)
  grindle_sim_module(vitals ${CMAKE_CURRENT_LIST_DIR}/screens/vitals.cpp)
endif()
