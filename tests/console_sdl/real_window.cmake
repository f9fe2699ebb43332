# The real SDL window on an X server: started through with-display.sh, which brings up a
# private Xvfb when there is no display. Kept apart from console_sdl_tests and labelled "real".
find_package(X11 REQUIRED)
add_executable(console_sdl_real_tests ${CMAKE_CURRENT_SOURCE_DIR}/console_sdl/real/real_window_test.cpp)
target_include_directories(console_sdl_real_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(console_sdl_real_tests PRIVATE diarix_console_sdl X11::X11 GTest::gtest
                      GTest::gtest_main)
add_test(NAME console_sdl.real_window
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display.sh $<TARGET_FILE:console_sdl_real_tests>)
set_tests_properties(console_sdl.real_window PROPERTIES
  LABELS real
  TIMEOUT 120
  ENVIRONMENT "SDL_AUDIODRIVER=dummy;DIARIX_BINARY_DIR=${PROJECT_BINARY_DIR}")
