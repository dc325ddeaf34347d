# The full Windows build takes its libraries from vcpkg (vcpkg.json, CMakePresets.json), which
# ships CMake packages rather than pkg-config files. The targets the rest of the build links
# (PkgConfig::PCRE2, PkgConfig::TESSERACT, PkgConfig::CPPHTTPLIB) are made here from them, so
# that no CMakeLists.txt needs to know which system it is on.
find_package(fmt CONFIG REQUIRED)
find_package(nlohmann_json 3 CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc imgcodecs freetype)
find_package(CURL REQUIRED)
find_package(PCRE2 CONFIG REQUIRED COMPONENTS 8BIT)
find_package(Tesseract CONFIG REQUIRED)
find_package(httplib CONFIG QUIET)

function(_grindle_target_from name)
  if(NOT TARGET ${name})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
_grindle_target_from(PkgConfig::PCRE2 PCRE2::8BIT)
_grindle_target_from(PkgConfig::TESSERACT Tesseract::libtesseract)
if(TARGET httplib::httplib)
  _grindle_target_from(PkgConfig::CPPHTTPLIB httplib::httplib)
endif()
# pkg-config itself, when present (for example vcpkg's pkgconf), for modules not listed here.
find_package(PkgConfig QUIET)
