# Item text as the game draws it (tooltips and ground labels), shared by the game's item layers,
# the OCR training data generator and the tests.
target_sources(grindle_sim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/render/item_text.cpp)

# Item text pictures with their words, cut as the readers cut them (OCR training and checks).
add_library(grindle_ocr_samples STATIC ${CMAKE_CURRENT_LIST_DIR}/render/ocr_samples.cpp)
target_link_libraries(grindle_ocr_samples PUBLIC grindle_sim grindle_item_data grindle_misc ${OpenCV_LIBS}
  PRIVATE nlohmann_json::nlohmann_json grindle_warnings)

# grindle-ocr-traindata: training lines for the OCR models (scripts/train-ocr.sh runs it).
add_executable(grindle-ocr-traindata ${CMAKE_CURRENT_LIST_DIR}/programs/ocr_traindata_main.cpp)
target_link_libraries(grindle-ocr-traindata PRIVATE grindle_ocr_samples grindle_ocr grindle_warnings)
