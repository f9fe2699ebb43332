// SPDX-License-Identifier: MIT
#pragma once
// The cairo side of lpt2pdf: the two fonts (found through fontconfig), their measurements for the
// layout, and the PDF file.

#include <filesystem>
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

// Writes `pages` as a PDF of pages of `geometry`'s size; `title` goes into its metadata.
PdfResult WritePdf(const std::vector<Page>& pages, const PageGeometry& geometry,
                   const std::filesystem::path& output, std::string_view title);

// Frees the font caches of cairo and fontconfig. For the end of a run, once no cairo object is
// left: leak checkers would otherwise report what the caches hold.
void ReleaseFontCaches();

}  // namespace lpt2pdf
