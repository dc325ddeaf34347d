# The OCR models, their configuration and the word list in the forged working folder too, so that
# a simulated run reads text as the program does from the repository's assets/.
if(DEFINED GRINDLE_FORGE_DIR AND TARGET grindle_ocr_assets)
  set(_ocr_forge_out ${GRINDLE_FORGE_DIR}/assets/tessdata/ocr_config.txt)
  add_custom_command(OUTPUT ${_ocr_forge_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GRINDLE_FORGE_DIR}/assets/tessdata ${GRINDLE_FORGE_DIR}/assets/word_lists
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
      ${GRINDLE_ASSETS_DIR}/tessdata/hover-eng_inconsolata_inv_th_fast.traineddata
      ${GRINDLE_ASSETS_DIR}/tessdata/ground-eng_inconsolata_inv_th_fast.traineddata
      ${GRINDLE_FORGE_DIR}/assets/tessdata
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GRINDLE_WORD_LIST} ${GRINDLE_FORGE_DIR}/assets/word_lists
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/assets/tessdata/ocr_config.txt ${_ocr_forge_out}
    DEPENDS grindle_ocr_assets ${PROJECT_SOURCE_DIR}/assets/tessdata/ocr_config.txt
            ${GRINDLE_ASSETS_DIR}/tessdata/hover-eng_inconsolata_inv_th_fast.traineddata ${GRINDLE_WORD_LIST}
    COMMENT "OCR assets for the forged working folder" VERBATIM)
  add_custom_target(grindle_forge_ocr_assets ALL DEPENDS ${_ocr_forge_out})
  if(TARGET grindle_forge_assets)
    add_dependencies(grindle_forge_ocr_assets grindle_forge_assets)
  endif()
endif()
