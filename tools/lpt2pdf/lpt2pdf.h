// SPDX-License-Identifier: MIT
#pragma once
// lpt2pdf: turns what the diary sent to its printer port (the file LPT1 in the drives folder)
// into a PDF of A4 pages, for users without a PCL printer.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lpt2pdf/input_file.h"
#include "tools/lpt2pdf/printer_stream.h"

namespace lpt2pdf {

// A run renders at most this many pages (some 640,000 lines); a longer input is refused whole.
inline constexpr int kMaxPages = 10000;

// The diary's printer port file: LPT1 in the drives folder.
std::filesystem::path DefaultInput();

// The PDF beside `input`: its extension replaced by .pdf (LPT1 gives LPT1.pdf); an input that
// is itself named .pdf gets .pdf added, so it is never overwritten.
std::filesystem::path PdfPathBeside(const std::filesystem::path& input);

struct ConvertResult {
  int pages = 0;
  std::string error;                  // empty on success
  std::vector<std::string> warnings;  // what was left out of a PDF that was written
  bool ok() const { return error.empty(); }
};

// Renders `input` into `fd` (not closed): a first reading finds the one size of the job's
// headings, a second lays out the pages and writes each as soon as it is full. A stream that
// prints nothing and one of more than kMaxPages pages are errors.
// `output_name` names the PDF in a write error.
ConvertResult RenderPdf(const InputFile& input, int fd, std::string_view output_name,
                        const StreamOptions& options = {});

// Reads `input` and writes its pages to `output` through a temporary file and a rename. An
// input that is missing, unreadable or not a regular file (a link to a printer device), one
// that prints nothing, an output that must not be replaced (see RefusedOutput) and a PDF that
// cannot be written are errors; the old `output`, if any, is then untouched.
ConvertResult ConvertToPdf(const std::filesystem::path& input, const std::filesystem::path& output,
                           const StreamOptions& options = {});

// Writes a rendered `input` to `output` as ConvertToPdf does.
ConvertResult WritePdfFile(const InputFile& input, const std::filesystem::path& output,
                           const StreamOptions& options = {});

}  // namespace lpt2pdf
