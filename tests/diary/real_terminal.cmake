# SPDX-License-Identifier: MIT
# The real diarix on a terminal inside a private tmux server (tmux): its screens at two sizes,
# the same year file and printer bytes as the window for one key script, the quit signals, and
# the terminal types and character sets, a print command's failures in the log, and ssh -t to a
# private sshd (openssh-server).
foreach(case IN ITEMS screens same-as-window signals keys print-failures terminals ssh)
  string(REPLACE "-" "_" name ${case})
  add_test(NAME diary.real_terminal_${name}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/real_terminal.sh ${case} $<TARGET_FILE:diarix>
            $<TARGET_FILE:zefra>)
  set_tests_properties(diary.real_terminal_${name} PROPERTIES LABELS real TIMEOUT 180)
endforeach()
# Keys typed through the shared X server go to whichever window has the focus.
set_tests_properties(diary.real_terminal_same_as_window PROPERTIES RUN_SERIAL TRUE)
