# SPDX-License-Identifier: MIT
# The real SDL window on an X server: started through with-display.sh, which brings up a
# private Xvfb when there is no display. Kept apart from console_sdl_tests and labelled "real";
# serial, because keys typed through a shared X server go to whichever window has the focus.
find_package(X11 REQUIRED)
add_executable(console_sdl_real_tests ${CMAKE_CURRENT_SOURCE_DIR}/console_sdl/real/real_window_test.cpp)
target_include_directories(console_sdl_real_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(console_sdl_real_tests PRIVATE diarix_console_sdl diarix_test_support X11::X11
                      GTest::gtest GTest::gtest_main)
set(real_window_environment "SDL_AUDIODRIVER=dummy" "DIARIX_BINARY_DIR=${PROJECT_BINARY_DIR}")
if(DIARIX_SANITIZE)
  # Mesa's llvmpipe, libdbus and the X libraries SDL unloads at exit keep allocations the leak
  # checker cannot even name; memory errors and undefined behaviour are still checked.
  list(APPEND real_window_environment "ASAN_OPTIONS=detect_leaks=0")
endif()
add_test(NAME console_sdl.real_window
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display.sh $<TARGET_FILE:console_sdl_real_tests>)
set_tests_properties(console_sdl.real_window PROPERTIES
  LABELS real
  TIMEOUT 120
  RUN_SERIAL TRUE
  ENVIRONMENT "${real_window_environment}")
