# SPDX-License-Identifier: MIT
# lpt2pdf's library in the tools tests, and the real programs end to end: diarix prints a day
# into its LPT1 file under X, lpt2pdf renders it (the RealPrograms test, skipped elsewhere).
target_link_libraries(tools_tests PRIVATE diarix_lpt2pdf)
add_test(NAME tools.real_print_day
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display.sh $<TARGET_FILE:tools_tests>
          --gtest_filter=RealPrograms.DiarixPrintsADayThatLpt2pdfRenders)
set_tests_properties(tools.real_print_day PROPERTIES LABELS real TIMEOUT 120 RUN_SERIAL TRUE
  ENVIRONMENT "DIARIX_REAL_TESTS=1;DIARIX_BINARY_DIR=${PROJECT_BINARY_DIR}")
