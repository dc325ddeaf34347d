# Item text as the game draws it (tooltips and ground labels), shared by the game's item layers,
# the OCR training data (ocr_samples/) and the tests.
target_sources(grindle_sim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/render/item_text.cpp)
