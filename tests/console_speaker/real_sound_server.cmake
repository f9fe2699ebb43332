# SPDX-License-Identifier: MIT
# The speaker on a PulseAudio server the tests start themselves, recorded through libpulse's
# simple API. Serial: whether a tone lasts as long as asked, to the millisecond, is a question of
# how soon the server answers, and a machine busy with other tests answers late.
pkg_check_modules(PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
add_executable(console_speaker_real_tests
               ${CMAKE_CURRENT_SOURCE_DIR}/console_speaker/real/speaker_pulse_test.cpp)
target_include_directories(console_speaker_real_tests PRIVATE ${PROJECT_SOURCE_DIR}
                           ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(console_speaker_real_tests PRIVATE diarix_console_speaker diarix_test_support
                      PkgConfig::PULSE_SIMPLE GTest::gtest GTest::gtest_main)
add_test(NAME console_speaker.real_sound_server COMMAND console_speaker_real_tests)
set_tests_properties(console_speaker.real_sound_server PROPERTIES
  LABELS real
  TIMEOUT 60
  RUN_SERIAL TRUE
  SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
