# Items of the simulated game: the generator over the game data, their drawing (ground labels,
# tooltips, inventory icons) and the items layer of the in-game screen.
target_sources(grindle_sim PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/items/item_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/items/item_draw.cpp)
target_link_libraries(grindle_sim PUBLIC grindle_item_data nlohmann_json::nlohmann_json)
target_compile_definitions(grindle_sim PRIVATE GRINDLE_SIM_D2DATA_DIR="${PROJECT_SOURCE_DIR}/data/d2data")
if(COMMAND grindle_sim_module)
  grindle_sim_module(items ${CMAKE_CURRENT_LIST_DIR}/items/items_layer.cpp)
endif()
