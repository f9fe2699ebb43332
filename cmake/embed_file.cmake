# SPDX-License-Identifier: MIT
# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=kName -P embed_file.cmake: writes a C++ file that
# defines console::NAME (the bytes of INPUT) and console::NAMESize.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
get_filename_component(source ${INPUT} NAME)
file(WRITE ${OUTPUT}
  "// Generated at build time from ${source}; do not edit.\n"
  "#include <cstddef>\n\n"
  "namespace console {\n"
  "extern const unsigned char ${NAME}[] = {\n${bytes}};\n"
  "extern const std::size_t ${NAME}Size = sizeof(${NAME});\n"
  "}  // namespace console\n")
