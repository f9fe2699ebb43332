# SPDX-License-Identifier: MIT
# The font generator stops the build with a clear message and exit code 1 when a font file is
# missing or is not what it should be.
set(bad_font ${CMAKE_CURRENT_BINARY_DIR}/not_a_font.psf.gz)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/not_a_font.jhf "  not a Hershey font\n")
add_test(NAME console.embed_fonts.missing_console_font
  COMMAND sh -c "\"$<TARGET_FILE:diarix_embed_fonts>\" bitmap /nonexistent/Uni2-VGA8.psf.gz out.cpp 2>&1; echo exit=$?")
set_tests_properties(console.embed_fonts.missing_console_font PROPERTIES
  PASS_REGULAR_EXPRESSION "cannot read the console font /nonexistent/Uni2-VGA8.psf.gz.*exit=1")
add_test(NAME console.embed_fonts.not_a_console_font
  COMMAND sh -c "echo 'plain text' | gzip > \"${bad_font}\"; \"$<TARGET_FILE:diarix_embed_fonts>\" bitmap \"${bad_font}\" out.cpp 2>&1; echo exit=$?")
set_tests_properties(console.embed_fonts.not_a_console_font PROPERTIES
  PASS_REGULAR_EXPRESSION "is not a PSF 1 console font.*exit=1")
add_test(NAME console.embed_fonts.not_a_hershey_font
  COMMAND sh -c "\"$<TARGET_FILE:diarix_embed_fonts>\" stroke kX \"${CMAKE_CURRENT_BINARY_DIR}/not_a_font.jhf\" out.cpp 2>&1; echo exit=$?")
set_tests_properties(console.embed_fonts.not_a_hershey_font PROPERTIES
  PASS_REGULAR_EXPRESSION "bad pair count.*exit=1")
