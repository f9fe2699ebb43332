# SPDX-License-Identifier: MIT
# The real zefra, fed through a pipe (label "real": not part of the sanitizer run).
add_test(NAME generator.zefra_through_pipe
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/generator/zefra_pipe_test.sh)
set_tests_properties(generator.zefra_through_pipe PROPERTIES
  LABELS real
  ENVIRONMENT "DIARIX_BINARY_DIR=${PROJECT_BINARY_DIR}")
