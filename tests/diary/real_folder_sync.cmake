# SPDX-License-Identifier: MIT
# The real diarix while its folder is changed from outside, as sync tools do (Xvfb when there is
# no display); the day screen is read back from PrintScreen pictures.
add_executable(diarix_screen_text ${CMAKE_CURRENT_LIST_DIR}/real/screen_text.cpp)
target_include_directories(diarix_screen_text PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(diarix_screen_text PRIVATE diarix_test_doubles PNG::PNG)
add_test(NAME diary.real_folder_sync
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/real_folder_sync.sh $<TARGET_FILE:diarix> $<TARGET_FILE:zefra>
          $<TARGET_FILE:diarix_screen_text>)
set_tests_properties(diary.real_folder_sync PROPERTIES LABELS real TIMEOUT 120 RUN_SERIAL TRUE)
