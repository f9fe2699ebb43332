// SPDX-License-Identifier: MIT
// lpt2pdf [OPTION]... [FILE]: see command_line.h.

#include <iostream>
#include <string_view>
#include <vector>

#include "basics/translation.h"
#include "tools/lpt2pdf/command_line.h"
#include "tools/lpt2pdf/pdf_output.h"

// Starts translation before any message can be needed, hands RunLpt2Pdf the arguments without the
// program name, and releases the font caches once the run is over.
int main(int argc, char** argv) {
  basics::StartTranslation();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const int status = lpt2pdf::RunLpt2Pdf(arguments, std::cout, std::cerr);
  lpt2pdf::ReleaseFontCaches();
  return status;
}
