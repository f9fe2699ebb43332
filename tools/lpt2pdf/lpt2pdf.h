// SPDX-License-Identifier: MIT
#pragma once
// lpt2pdf: turns what the diary sent to its printer port (the file LPT1 in the drives folder)
// into a PDF of A4 pages beside it, for users without a PCL printer.

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "tools/lpt2pdf/printer_stream.h"

namespace lpt2pdf {

// The diary's printer port file: LPT1 in the drives folder.
std::filesystem::path DefaultInput();

// The PDF beside `input`: its extension replaced by .pdf (LPT1 gives LPT1.pdf); an input that
// is itself named .pdf gets .pdf added, so it is never overwritten.
std::filesystem::path PdfPathBeside(const std::filesystem::path& input);

struct ConvertResult {
  int pages = 0;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Reads `input` whole and writes its pages to `output`. An input that is missing, unreadable or
// not a regular file (a link to a printer device), one that prints nothing, and a PDF that
// cannot be written are errors; no PDF is made for the input's errors.
ConvertResult ConvertToPdf(const std::filesystem::path& input, const std::filesystem::path& output,
                           const StreamOptions& options = {});

// The program: `lpt2pdf [--reset-ejects] [FILE]`. Returns the exit code: 0 done, 1 failed,
// 2 bad command line.
int RunLpt2Pdf(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err);

}  // namespace lpt2pdf
