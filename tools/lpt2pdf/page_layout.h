// SPDX-License-Identifier: MIT
#pragma once
// Places the lines of a printer stream on A4 pages as a PCL printer would: 6 lines per inch,
// 10 characters per inch, a text length of 64 lines below a top margin of half an inch (the
// LaserJet's default for A4), column 1 at the left edge of its logical page, a quarter inch in.
// Every line in a heading font is set in one bold font, as large as lets the widest of them fit the
// page's width (at most the height asked for); such a line takes as many rows as that font needs.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lpt2pdf/printer_stream.h"

namespace lpt2pdf {

struct PageGeometry {
  double width_pt = 595.2756;   // A4, 210 mm
  double height_pt = 841.8898;  // 297 mm
  double top_margin_pt = 36;    // half an inch
  int rows = 64;
  double row_pt = 12;  // 6 lines per inch
  int columns = 80;
  double column_pt = 7.2;  // 10 characters per inch
  // A LaserJet's logical page, where column 1 stands, begins a quarter inch from the sheet's
  // left edge; the 80 columns (8 inches) then end 0.27 inch from its right one on A4.
  double left_margin_pt = 18;
  double LeftMarginPt() const { return left_margin_pt; }
  double LineWidthPt() const { return columns * column_pt; }
};

struct PlacedText {
  double x_pt = 0;
  double baseline_pt = 0;  // from the top of the page
  double size_pt = 0;
  FontKind font = FontKind::kText;
  std::string utf8;
};

struct Page {
  std::vector<PlacedText> texts;
  int rows_used = 0;
};

// Advance width of `utf8` in `font` at a size of 1 point.
using MeasureText = std::function<double(FontKind font, std::string_view utf8)>;

// The one size of every heading-font line of a job: the largest height asked for, made smaller
// until the widest of those lines fits 80 columns, and never taller than a page. Lines are
// added one at a time, so a job of any length is sized in one pass over its stream.
class HeadingSizer {
 public:
  HeadingSizer(const PageGeometry& geometry, const MeasureText& measure);
  void Add(const PrintedLine& line);
  // Zero when no line shows anything in a heading font.
  double SizePt() const;

 private:
  const PageGeometry& geometry_;
  const MeasureText& measure_;
  double cap_pt_ = 0;
  double fit_pt_;
};

using PageSink = std::function<void(Page&&)>;

// Places lines on pages and hands each page to `sink` once it is full, so memory stays that of
// one page. A page eject on a page that holds nothing yet is ignored, as a printer ignores a
// form feed on an empty page.
class PageLayout {
 public:
  PageLayout(const PageGeometry& geometry, const MeasureText& measure, double heading_pt,
             PageSink sink);
  void Add(const StreamItem& item);
  // Hands over the last page when it holds anything.
  void Finish();

 private:
  void PlaceLine(const PrintedLine& line);
  void NewPage();

  const PageGeometry& geometry_;
  const MeasureText& measure_;
  double heading_pt_ = 0;
  PageSink sink_;
  double text_size_pt_ = 12;
  Page page_;
};

// Both steps over a whole stream: always at least one page when the stream holds any line.
std::vector<Page> LayOutPages(const std::vector<StreamItem>& items, const PageGeometry& geometry,
                              const MeasureText& measure);

}  // namespace lpt2pdf
