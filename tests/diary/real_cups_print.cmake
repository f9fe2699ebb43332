# SPDX-License-Identifier: MIT
# F3 in the real diarix printed through `lpt2pdf - --print` on a private cupsd with a cups-pdf
# printer (needs root for cups-pdf; skipped otherwise). Xvfb when there is no display.
add_test(NAME diary.real_cups_print
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/real_cups_print.sh $<TARGET_FILE:diarix> $<TARGET_FILE:zefra>
          $<TARGET_FILE:lpt2pdf>)
set_tests_properties(diary.real_cups_print PROPERTIES LABELS real TIMEOUT 180 RUN_SERIAL TRUE
  SKIP_RETURN_CODE 77)
