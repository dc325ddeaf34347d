# grindle-sim: the simulated game in an X11 window (needs the x11 back end's viewer).
if(TARGET grindle_platform_x11)
  add_executable(grindle-sim ${CMAKE_CURRENT_LIST_DIR}/programs/grindle_sim_main.cpp)
  target_link_libraries(grindle-sim PRIVATE grindle_sim grindle_platform_x11 grindle_warnings)
  # The same program under the game's process name, so that the default window settings
  # (hwnd_window_process = D2R.exe) find it.
  add_custom_command(TARGET grindle-sim POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink grindle-sim ${CMAKE_CURRENT_BINARY_DIR}/D2R.exe)
endif()
