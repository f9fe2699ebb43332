# SPDX-License-Identifier: MIT
# The real diarix without a display, beside a second diary, and losing its X server, its window
# or its process under an unsaved line. Each case starts its own Xvfb (some kill it).
foreach(case IN ITEMS no-display second-diary notice-box unopenable-folder x-server-killed windowkill
                     sigkill)
  add_test(NAME diary.real_display.${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/real_display.sh ${case} $<TARGET_FILE:diarix>
            $<TARGET_FILE:zefra>)
  set_tests_properties(diary.real_display.${case} PROPERTIES LABELS real TIMEOUT 120 RUN_SERIAL TRUE)
endforeach()
