# SPDX-License-Identifier: MIT
# The real diarix with LPT1 a named pipe that nobody reads, whose reader goes away, or that
# stalls while SIGTERM comes (Xvfb when there is no display).
add_test(NAME diary.real_printer_pipe
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/real_printer_pipe.sh $<TARGET_FILE:diarix> $<TARGET_FILE:zefra>)
set_tests_properties(diary.real_printer_pipe PROPERTIES LABELS real TIMEOUT 120 RUN_SERIAL TRUE)
