# SPDX-License-Identifier: MIT
# Two real diaries whose folders two real Syncthing instances share on loopback (Xvfb when there
# is no display). Skipped when Syncthing is not installed.
add_test(NAME diary.real_syncthing
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/real_syncthing.sh $<TARGET_FILE:diarix> $<TARGET_FILE:zefra>
          $<TARGET_FILE:diarix_screen_text>)
set_tests_properties(diary.real_syncthing PROPERTIES LABELS real TIMEOUT 170 RUN_SERIAL TRUE
                     SKIP_RETURN_CODE 77)
