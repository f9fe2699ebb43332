# SPDX-License-Identifier: MIT
target_link_libraries(tools_tests PRIVATE diarix_find)
