// SPDX-License-Identifier: MIT
// lpt2pdf's reader of printer bytes, and the layout after it, on arbitrary bytes: no crash, no
// sanitizer report, the same lines however the bytes are cut into pieces, no line longer than
// its bound, every font height within a printer's range, and pages that hold what fits them.
// The first byte of an input chooses the size of the pieces, the rest is the stream.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "tools/lpt2pdf/page_layout.h"
#include "tools/lpt2pdf/printer_stream.h"

namespace {

// A stand-in for the fonts' measurements: wide heading glyphs, so headings shrink to fit.
double Measure(lpt2pdf::FontKind font, std::string_view utf8) {
  return static_cast<double>(utf8.size()) * (font == lpt2pdf::FontKind::kHeading ? 0.7 : 0.6);
}

std::size_t Characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] + 1u;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<lpt2pdf::StreamItem> whole = lpt2pdf::ParsePrinterStream(bytes);
  std::vector<lpt2pdf::StreamItem> pieces;
  lpt2pdf::PrinterStreamReader reader(
      {}, [&pieces](lpt2pdf::StreamItem&& item) { pieces.push_back(std::move(item)); });
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
  reader.Finish();

  FUZZ_CHECK(pieces.size() == whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    FUZZ_CHECK(pieces[i].kind == whole[i].kind);
    FUZZ_CHECK(pieces[i].line == whole[i].line);
    std::size_t characters = 0;
    for (const auto& segment : whole[i].line.segments) {
      FUZZ_CHECK(!segment.runs.empty());
      for (const auto& run : segment.runs) {
        FUZZ_CHECK(!run.utf8.empty());
        FUZZ_CHECK(run.requested_pt >= 12 && run.requested_pt <= 1200);
        characters += Characters(run.utf8);
      }
    }
    FUZZ_CHECK(characters <= lpt2pdf::kMaxLineCharacters);
  }

  const lpt2pdf::PageGeometry geometry;
  const auto pages = lpt2pdf::LayOutPages(whole, geometry, Measure);
  for (const auto& page : pages) {
    FUZZ_CHECK(page.rows_used >= 1 && page.rows_used <= geometry.rows);
    for (const auto& text : page.texts) {
      FUZZ_CHECK(std::isfinite(text.x_pt) && std::isfinite(text.size_pt));
      FUZZ_CHECK(text.size_pt > 0 && text.size_pt * 1.2 <= geometry.rows * geometry.row_pt + 1e-9);
      FUZZ_CHECK(text.baseline_pt > geometry.top_margin_pt &&
                 text.baseline_pt <= geometry.height_pt);
      FUZZ_CHECK(!text.utf8.empty());
    }
  }
  return 0;
}
