# SPDX-License-Identifier: MIT
target_link_libraries(tools_tests PRIVATE diarix_export)

# `make install` into a temporary folder; the installed programs run and the man pages render.
add_test(NAME tools.InstallIntoDestdir
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/install_test.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
          ${PROJECT_VERSION})
set_tests_properties(tools.InstallIntoDestdir PROPERTIES LABELS real RESOURCE_LOCK install_manifest)

add_test(NAME tools.ExportCommandLine
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/export_cli_test.sh $<TARGET_FILE:diarix-export>)

# The real hledger on the export, through the installed rules file.
add_test(NAME tools.real_export_hledger
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/export_hledger_test.sh $<TARGET_FILE:diarix-export>
          ${PROJECT_SOURCE_DIR})
set_tests_properties(tools.real_export_hledger PROPERTIES LABELS real SKIP_RETURN_CODE 77)
