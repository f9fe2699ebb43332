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
// Also the floor when the text before a heading leaves it little or no width; the heading may then
// run past the last column.
constexpr double kSmallestHeadingPt = 4;

bool Visible(const std::string& utf8) {
  return utf8.find_first_not_of(' ') != std::string::npos;
}

std::string TrimTrailingBlanks(const std::string& utf8) {
  const auto end = utf8.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : utf8.substr(0, end + 1);
}

// Counts each UTF-8 character once by skipping continuation bytes (10xxxxxx): "für" has 4 bytes
// and counts 3.
std::size_t Characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Blanks in a heading font do not count, so a line with nothing else in that font keeps the height
// of a text line.
bool ShowsHeading(const PrintedLine& line) {
  for (const auto& segment : line.segments)
    for (const auto& run : segment.runs)
      if (run.font == FontKind::kHeading && Visible(run.utf8)) return true;
  return false;
}

}  // namespace

// fit_pt_ starts at infinity so that the first measured line sets it. Both arguments are kept by
// reference and must outlive the sizer.
HeadingSizer::HeadingSizer(const PageGeometry& geometry, const MeasureText& measure)
    : geometry_(geometry), measure_(measure), fit_pt_(std::numeric_limits<double>::infinity()) {}

// Each segment of the line must fit: the text-font characters before its last visible heading
// character take their columns, the heading characters their measured width.
void HeadingSizer::Add(const PrintedLine& line) {
  for (const auto& segment : line.segments) {
    // The number of runs stands for "nothing visible"; such a segment sets no limit.
    std::size_t last_visible = segment.runs.size();
    for (std::size_t i = 0; i < segment.runs.size(); ++i)
      if (Visible(segment.runs[i].utf8)) last_visible = i;
    if (last_visible == segment.runs.size()) continue;
    double fixed_pt = static_cast<double>(segment.start_column) * geometry_.column_pt;
    double heading_em = 0;
    for (std::size_t i = 0; i <= last_visible; ++i) {
      const Run& run = segment.runs[i];
      // Blanks after the last visible character need no room, but blanks in earlier runs push the
      // text right and are counted.
      const std::string shown = i == last_visible ? TrimTrailingBlanks(run.utf8) : run.utf8;
      if (run.font == FontKind::kText) {
        fixed_pt += static_cast<double>(Characters(shown)) * geometry_.column_pt;
      } else {
        heading_em += measure_(FontKind::kHeading, shown);
        if (Visible(run.utf8)) cap_pt_ = std::max(cap_pt_, run.requested_pt);
      }
    }
    // Solves fixed_pt + heading_em * size = line width. From column 10 (72 pt of 576) a heading
    // 8.4 em wide fits at 504 / 8.4 = 60 pt.
    if (heading_em > 0)
      fit_pt_ = std::min(fit_pt_, (geometry_.LineWidthPt() - fixed_pt) / heading_em);
  }
}

double HeadingSizer::SizePt() const {
  if (cap_pt_ == 0) return 0;
  // With 64 rows of 12 pt this is 768 / 1.2 = 640 pt.
  const double page_pt = geometry_.rows * geometry_.row_pt / kHeadingLineHeight;
  return std::max(kSmallestHeadingPt, std::min({cap_pt_, fit_pt_, page_pt}));
}

PageLayout::PageLayout(const PageGeometry& geometry, const MeasureText& measure, double heading_pt,
                       PageSink sink)
    : geometry_(geometry), measure_(measure), heading_pt_(heading_pt), sink_(std::move(sink)) {
  // The size at which the fixed-pitch font advances by exactly one column per character.
  const double advance = measure_(FontKind::kText, "0");
  // With an advance of 0.6 the size is 7.2 / 0.6 = 12 pt. A font that reports no width falls back
  // to the row height instead of dividing by zero.
  text_size_pt_ = advance > 0 ? geometry_.column_pt / advance : geometry_.row_pt;
}

void PageLayout::Add(const StreamItem& item) {
  if (item.kind == StreamItem::Kind::kPageEject) {
    if (page_.rows_used > 0) NewPage();
    return;
  }
  PlaceLine(item.line);
}

void PageLayout::Finish() {
  // Rows count even when blank, so a page of empty lines is handed over as well.
  if (page_.rows_used > 0) NewPage();
}

void PageLayout::PlaceLine(const PrintedLine& line) {
  const bool has_heading = heading_pt_ > 0 && ShowsHeading(line);
  int rows = 1;
  if (has_heading) {
    // A 60 pt heading takes 60 * 1.2 / 12 = 6 rows. The tiny subtraction keeps a rounding error
    // just above 6 from making it 7, and the upper bound lets any heading fit on an empty page.
    rows = std::clamp(
        static_cast<int>(std::ceil(heading_pt_ * kHeadingLineHeight / geometry_.row_pt - 1e-9)), 1,
        geometry_.rows);
  }
  // A line is never split between pages. The test for used rows keeps an empty page from being
  // handed over first.
  if (page_.rows_used > 0 && page_.rows_used + rows > geometry_.rows) NewPage();

  const double heading_pt = has_heading ? heading_pt_ : 0;
  const double bottom = geometry_.top_margin_pt + (page_.rows_used + rows) * geometry_.row_pt;
  // All runs of a line share one baseline, so the deeper descent decides. A 60 pt heading at the
  // top of a page has its bottom at 36 + 72 = 108 pt and, with a descent of 14.4, its baseline at
  // 93.6.
  const double descent =
      std::max(geometry_.row_pt * kTextDescentRows, heading_pt * kHeadingDescent);
  const double baseline = bottom - descent;
  for (const auto& segment : line.segments) {
    double x =
        geometry_.LeftMarginPt() + static_cast<double>(segment.start_column) * geometry_.column_pt;
    for (const auto& run : segment.runs) {
      // On a line without a visible heading, heading blanks take plain text columns.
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
      // Moves on by the untrimmed run, so blanks left out of the placed text still shift the next
      // run.
      x += width(run.utf8);
    }
  }
  page_.rows_used += rows;
}

void PageLayout::NewPage() {
  sink_(std::move(page_));
  // The move leaves rows_used at its old value; without a fresh Page the next line would find the
  // page still full.
  page_ = Page{};
}

std::vector<Page> LayOutPages(const std::vector<StreamItem>& items, const PageGeometry& geometry,
                              const MeasureText& measure) {
  // The sizer must see every line before the layout starts, since one wide heading near the end
  // shrinks those on the first page too.
  HeadingSizer sizer(geometry, measure);
  for (const auto& item : items)
    if (item.kind == StreamItem::Kind::kLine) sizer.Add(item.line);
  std::vector<Page> pages;
  PageLayout layout(geometry, measure, sizer.SizePt(),
                    [&pages](Page&& page) { pages.push_back(std::move(page)); });
  for (const auto& item : items) layout.Add(item);
  layout.Finish();
  return pages;
}

}  // namespace lpt2pdf
