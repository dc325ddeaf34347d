# Item data and lookups: tables generated at build time from data/d2data by a small C++ program.
# Its own library, so that the rule language and its tools need nothing of the screen code.
set(GRINDLE_D2DATA_DIR ${PROJECT_SOURCE_DIR}/data/d2data)
set(_item_data_inputs
  armor.json weapons.json misc.json uniqueitems.json setitems.json itemtypes.json itemstatcost.json
  properties.json skills.json skilldesc.json localestrings-eng.json runes.json)
list(TRANSFORM _item_data_inputs PREPEND ${GRINDLE_D2DATA_DIR}/)

add_executable(grindle_item_data_gen ${CMAKE_CURRENT_SOURCE_DIR}/item_data_gen.cpp)
target_link_libraries(grindle_item_data_gen PRIVATE nlohmann_json::nlohmann_json grindle_warnings)

set(_item_data_cpp ${CMAKE_CURRENT_BINARY_DIR}/item_data_generated.cpp)
# The base-name word list goes to the working folder's assets (assets/word_lists/base_items.txt),
# beside the OCR word list; it is generated, never committed.
set(GRINDLE_ASSETS_DIR ${PROJECT_SOURCE_DIR}/assets CACHE PATH
    "Working-folder assets the build completes (OCR models and word list)")
set(GRINDLE_BASE_ITEMS_TXT ${GRINDLE_ASSETS_DIR}/word_lists/base_items.txt CACHE INTERNAL "the generated base-name list")
add_custom_command(
  OUTPUT ${_item_data_cpp} ${GRINDLE_BASE_ITEMS_TXT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GRINDLE_ASSETS_DIR}/word_lists
  COMMAND grindle_item_data_gen ${GRINDLE_D2DATA_DIR} ${_item_data_cpp} ${GRINDLE_BASE_ITEMS_TXT}
  DEPENDS grindle_item_data_gen ${_item_data_inputs}
  COMMENT "Generating item tables from data/d2data"
  VERBATIM)

grindle_library(grindle_item_data
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/item_data.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/item_lookup.cpp
    ${_item_data_cpp}
  DEPS nlohmann_json::nlohmann_json grindle_logger fmt::fmt)
