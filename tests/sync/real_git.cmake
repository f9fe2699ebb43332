# SPDX-License-Identifier: MIT
# A small program that writes and shows year file lines through the storage library, for the
# scripts that run the real programs.
add_executable(year-lines ${CMAKE_CURRENT_LIST_DIR}/year_lines/year_lines.cpp)
target_link_libraries(year-lines PRIVATE diarix_storage)

# Two machines and a bare repository, with the real git; a remote that does not answer.
foreach(script real_git_sync real_git_unreachable)
  add_test(NAME sync.${script}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/${script}.sh ${PROJECT_BINARY_DIR} $<TARGET_FILE:year-lines>)
  set_tests_properties(sync.${script} PROPERTIES LABELS real TIMEOUT 300)
endforeach()

# The real diary with `sync = git`, in an X window (Xvfb when there is no display).
add_test(NAME sync.real_diary_sync
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/real_diary_sync.sh ${PROJECT_BINARY_DIR} $<TARGET_FILE:year-lines>)
set_tests_properties(sync.real_diary_sync PROPERTIES LABELS real TIMEOUT 120 RUN_SERIAL TRUE)
