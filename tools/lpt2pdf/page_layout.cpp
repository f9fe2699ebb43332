// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/page_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lpt2pdf {

namespace {

// Room below the baseline: for the default font a fifth of a row, for a heading its descent.
constexpr double kTextDescentRows = 0.22;
constexpr double kHeadingDescent = 0.24;
constexpr double kHeadingLineHeight = 1.2;  // em
constexpr double kSmallestHeadingPt = 4;

bool Visible(const std::string& utf8) {
  return utf8.find_first_not_of(' ') != std::string::npos;
}

std::string TrimTrailingBlanks(const std::string& utf8) {
  const auto end = utf8.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : utf8.substr(0, end + 1);
}

std::size_t Characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

class Layout {
 public:
  Layout(const PageGeometry& geometry, const MeasureText& measure)
      : geometry_(geometry), measure_(measure) {
    // The size at which the fixed-pitch font advances by exactly one column per character.
    const double advance = measure_(FontKind::kText, "0");
    text_size_pt_ = advance > 0 ? geometry_.column_pt / advance : geometry_.row_pt;
  }

  void Add(const StreamItem& item) {
    if (item.kind == StreamItem::Kind::kPageEject) {
      if (page_.rows_used > 0) NewPage();
      return;
    }
    PlaceLine(item.line);
  }

  std::vector<Page> Finish() {
    if (page_.rows_used > 0) NewPage();
    return std::move(pages_);
  }

 private:
  // The heading size of a line: the largest asked for, made smaller until the line fits the
  // width of 80 columns. Zero when the line shows nothing in a heading font.
  double HeadingSize(const PrintedLine& line) const {
    double cap = 0;
    double fit = std::numeric_limits<double>::infinity();
    for (const auto& segment : line.segments) {
      std::size_t last_visible = segment.runs.size();
      for (std::size_t i = 0; i < segment.runs.size(); ++i)
        if (Visible(segment.runs[i].utf8)) last_visible = i;
      if (last_visible == segment.runs.size()) continue;
      double fixed_pt = static_cast<double>(segment.start_column) * geometry_.column_pt;
      double heading_em = 0;
      for (std::size_t i = 0; i <= last_visible; ++i) {
        const Run& run = segment.runs[i];
        const std::string shown = i == last_visible ? TrimTrailingBlanks(run.utf8) : run.utf8;
        if (run.font == FontKind::kText) {
          fixed_pt += static_cast<double>(Characters(shown)) * geometry_.column_pt;
        } else {
          heading_em += measure_(FontKind::kHeading, shown);
          if (Visible(run.utf8)) cap = std::max(cap, run.requested_pt);
        }
      }
      if (heading_em > 0) fit = std::min(fit, (geometry_.LineWidthPt() - fixed_pt) / heading_em);
    }
    if (cap == 0) return 0;
    return std::max(kSmallestHeadingPt, std::min(cap, fit));
  }

  void PlaceLine(const PrintedLine& line) {
    const double heading_pt = HeadingSize(line);
    int rows = 1;
    if (heading_pt > 0) {
      rows = std::max(1, static_cast<int>(
                             std::ceil(heading_pt * kHeadingLineHeight / geometry_.row_pt - 1e-9)));
    }
    if (page_.rows_used > 0 && page_.rows_used + rows > geometry_.rows) NewPage();

    const double bottom = geometry_.top_margin_pt + (page_.rows_used + rows) * geometry_.row_pt;
    const double descent =
        std::max(geometry_.row_pt * kTextDescentRows, heading_pt * kHeadingDescent);
    const double baseline = bottom - descent;
    for (const auto& segment : line.segments) {
      double x = geometry_.LeftMarginPt() +
                 static_cast<double>(segment.start_column) * geometry_.column_pt;
      for (const auto& run : segment.runs) {
        const bool heading = run.font == FontKind::kHeading && heading_pt > 0;
        const double size = heading ? heading_pt : text_size_pt_;
        const auto width = [&](std::string_view utf8) {
          return heading ? measure_(FontKind::kHeading, utf8) * heading_pt
                         : static_cast<double>(Characters(utf8)) * geometry_.column_pt;
        };
        const std::size_t first = run.utf8.find_first_not_of(' ');
        if (first != std::string::npos) {
          // Leading blanks become the text's position, so it stands where the printer puts it.
          const std::string lead = run.utf8.substr(0, first);
          page_.texts.push_back(PlacedText{x + width(lead), baseline, size,
                                           heading ? FontKind::kHeading : FontKind::kText,
                                           TrimTrailingBlanks(run.utf8.substr(first))});
        }
        x += width(run.utf8);
      }
    }
    page_.rows_used += rows;
  }

  void NewPage() {
    pages_.push_back(std::move(page_));
    page_ = Page{};
  }

  const PageGeometry& geometry_;
  const MeasureText& measure_;
  double text_size_pt_ = 12;
  std::vector<Page> pages_;
  Page page_;
};

}  // namespace

std::vector<Page> LayOutPages(const std::vector<StreamItem>& items, const PageGeometry& geometry,
                              const MeasureText& measure) {
  Layout layout(geometry, measure);
  for (const auto& item : items) layout.Add(item);
  return layout.Finish();
}

}  // namespace lpt2pdf
