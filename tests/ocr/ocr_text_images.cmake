# Game-like text pictures for the OCR tests and benchmark (included by both; defined once).
if(NOT TARGET grindle_ocr_text_images)
  find_file(GRINDLE_INCONSOLATA_FONT Inconsolata.otf
    PATHS /usr/share/fonts/truetype/inconsolata /usr/share/fonts/opentype/inconsolata
    NO_DEFAULT_PATH DOC "Inconsolata (fonts-inconsolata), the font of tooltips and labels")
  find_file(GRINDLE_DEJAVU_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu
    NO_DEFAULT_PATH DOC "DejaVu Sans (fonts-dejavu-core), the plainer font of panel text")
  add_library(grindle_ocr_text_images STATIC ${CMAKE_CURRENT_LIST_DIR}/ocr_text_images.cpp)
  target_include_directories(grindle_ocr_text_images PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(grindle_ocr_text_images PUBLIC ${OpenCV_LIBS} PRIVATE grindle_warnings)
  target_compile_definitions(grindle_ocr_text_images PRIVATE
    GRINDLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    GRINDLE_INCONSOLATA_FONT="${GRINDLE_INCONSOLATA_FONT}"
    GRINDLE_DEJAVU_FONT="${GRINDLE_DEJAVU_FONT}")
endif()
