# Every library comes from Debian's packages (see scripts/install-deps.sh); the Windows build from vcpkg (vcpkg.json).
find_package(Threads REQUIRED)

if(WIN32 AND NOT GRINDLE_PLATFORM_ONLY)
  include(GrindleWindowsDependencies)
elseif(NOT GRINDLE_PLATFORM_ONLY)
  find_package(PkgConfig REQUIRED)
  find_package(fmt REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(spdlog REQUIRED)
  find_package(CLI11 CONFIG REQUIRED)
  find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc imgcodecs freetype)
  pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
  pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
  find_package(CURL REQUIRED)
  find_package(X11 REQUIRED)
  # cpp-httplib ships a CMake package on Debian; tests use it header-only.
  find_package(httplib QUIET)
endif()
