# SPDX-License-Identifier: MIT
# The real diarix in an X window (Xvfb when there is no display), on a year made by the real
# zefra. Keeps a picture of the day screen in artifacts/.
add_test(NAME diary.real_diarix
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/real_diarix.sh $<TARGET_FILE:diarix> $<TARGET_FILE:zefra>
          ${PROJECT_BINARY_DIR}/artifacts/day-screen.png)
set_tests_properties(diary.real_diarix PROPERTIES LABELS real TIMEOUT 120 RUN_SERIAL TRUE)
