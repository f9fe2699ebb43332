# SPDX-License-Identifier: MIT
# diarix --date in a real X window (Xvfb when there is no display).
add_test(NAME diary.real_start_day
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/real_start_day.sh $<TARGET_FILE:diarix> $<TARGET_FILE:zefra>)
set_tests_properties(diary.real_start_day PROPERTIES LABELS real TIMEOUT 120 RUN_SERIAL TRUE)
