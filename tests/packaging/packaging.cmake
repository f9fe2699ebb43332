# SPDX-License-Identifier: MIT
# The project as a distribution sees it: licence lines, a build without the tests.
add_test(NAME packaging.spdx_lines
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/spdx_lines_test.sh ${PROJECT_SOURCE_DIR})

# A second, plain build of the whole tree: nothing a sanitizer build would add to it.
if(NOT DIARIX_SANITIZE)
  add_test(NAME packaging.build_without_tests
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/build_without_tests.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(packaging.build_without_tests PROPERTIES TIMEOUT 900)
endif()

# The command lines of the programs, as a table of cases run on the real programs.
add_test(NAME packaging.command_lines
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/command_line_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})

# make deb, lintian, and the package installed into this machine with apt-get and removed.
if(NOT DIARIX_SANITIZE)
  add_test(NAME packaging.debian_package
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/debian_package_test.sh ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
  set_tests_properties(packaging.debian_package PROPERTIES LABELS real TIMEOUT 900
    SKIP_RETURN_CODE 77)
endif()

# dpkg-buildpackage on the source package of debian/, and lintian on all it makes.
if(NOT DIARIX_SANITIZE)
  add_test(NAME packaging.debian_source_package
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/debian_source_package_test.sh ${PROJECT_SOURCE_DIR}
            ${PROJECT_VERSION})
  set_tests_properties(packaging.debian_source_package PROPERTIES LABELS real TIMEOUT 1200
    SKIP_RETURN_CODE 77)
endif()

# No GoogleTest case is registered twice (once discovered, once as a real test).
add_test(NAME packaging.tests_registered_once
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests_registered_once_test.sh ${PROJECT_BINARY_DIR})

# The programs' messages in English and in German, as the locale's variables ask.
add_test(NAME packaging.message_language
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/message_language_test.sh ${PROJECT_BINARY_DIR})
set_tests_properties(packaging.message_language PROPERTIES SKIP_RETURN_CODE 77)

# Every message of the sources has its translation in each catalogue of po/.
add_test(NAME packaging.catalogues_complete
  COMMAND sh -c "git -C '${PROJECT_SOURCE_DIR}' rev-parse 2>/dev/null || exit 77; '${PROJECT_SOURCE_DIR}/po/update-pot.sh' --check"
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(packaging.catalogues_complete PROPERTIES SKIP_RETURN_CODE 77)
