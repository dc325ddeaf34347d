# Image, geometry and text helpers (OpenCV; ICU for Unicode normalisation in slugify).
find_package(ICU REQUIRED COMPONENTS uc)
grindle_library(grindle_misc
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/misc.cpp
  DEPS ${OpenCV_LIBS} grindle_logger grindle_utils fmt::fmt
  PRIVATE_DEPS ICU::uc)
