# The simulated game's core: desktop, game, screens/layers registry, realism, the test card.
#
# grindle_sim_module(NAME SOURCES...) adds a module: its sources go into grindle_sim and its
# GRINDLE_SIM_MODULE(NAME) function is called when a Game builds its registry.
function(grindle_sim_module name)
  target_sources(grindle_sim PRIVATE ${ARGN})
  set_property(GLOBAL APPEND PROPERTY GRINDLE_SIM_MODULES ${name})
endfunction()

# Runs after every fragment of this folder: writes the list of modules.
function(_grindle_sim_write_modules)
  get_property(_mods GLOBAL PROPERTY GRINDLE_SIM_MODULES)
  list(REMOVE_DUPLICATES _mods)
  set(_decl "")
  set(_call "")
  foreach(_m ${_mods})
    string(APPEND _decl "void register_${_m}(Registry&);\n")
    string(APPEND _call "  modules::register_${_m}(r);\n")
  endforeach()
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/sim_modules.cpp)
  file(CONFIGURE OUTPUT ${_out} CONTENT
"// Generated from the grindle_sim_module() calls of sim/*.cmake.
#include \"sim/core/registry.h\"
namespace grindle::sim {
namespace modules {
${_decl}}
void register_builtin_modules(Registry& r) {
${_call}}
}  // namespace grindle::sim
")
  target_sources(grindle_sim PRIVATE ${_out})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} CALL _grindle_sim_write_modules)

target_sources(grindle_sim PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/core/events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/game.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/realism.cpp)
target_link_libraries(grindle_sim PUBLIC ${OpenCV_LIBS})
grindle_sim_module(test_card ${CMAKE_CURRENT_LIST_DIR}/screens/test_card.cpp)
