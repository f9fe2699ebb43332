// SPDX-License-Identifier: MIT
#pragma once
// The cairo side of lpt2pdf: the two fonts (found through fontconfig), their measurements for the
// layout, and the PDF file.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lpt2pdf/page_layout.h"

namespace lpt2pdf {

// The fixed-pitch text font and the bold heading font.
inline constexpr const char* kTextFontFamily = "DejaVu Sans Mono";
inline constexpr const char* kHeadingFontFamily = "DejaVu Sans";

// Measures with the fonts the PDF is written in.
MeasureText CairoMeasure();

struct PdfResult {
  int pages = 0;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// A PDF written page by page into a file descriptor (not owned, not closed) as the pages come,
// so memory does not grow with the pages already written.
class PdfWriter {
 public:
  // `title` goes into the document's metadata.
  PdfWriter(int fd, const PageGeometry& geometry, std::string_view title);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  void AddPage(const Page& page);
  // Completes the file; the result names the first failure to draw or to write.
  PdfResult Finish();

  struct State;  // cairo's objects and the write callback's view of the file

 private:
  std::unique_ptr<State> state_;
};

// Frees the font caches of cairo and fontconfig. For the end of a run, once no cairo object is
// left: leak checkers would otherwise report what the caches hold.
void ReleaseFontCaches();

}  // namespace lpt2pdf
