# SPDX-License-Identifier: MIT
# The tests on a sound server of their own record what it played through libpulse's simple API.
pkg_check_modules(PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
target_link_libraries(console_speaker_tests PRIVATE PkgConfig::PULSE_SIMPLE)
