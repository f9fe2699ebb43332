// SPDX-License-Identifier: MIT
// Placing the stream on A4 pages: rows, form feeds, the text grid, the one heading size of a
// job, and pages handed on one at a time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lpt2pdf_fixtures.h"
#include "tools/lpt2pdf/page_layout.h"

namespace lpt2pdf {
namespace {

using namespace fixtures;

// --- pages ---

TEST(PageLayout, SixtyFourLinesAPageAndFormFeeds) {
  const PageGeometry g;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::size_t> texts_per_page;
  };
  const std::vector<Case> cases = {
      {"one page full", PlainLines(1, 64), {64}},
      {"the 65th line on page 2", PlainLines(1, 65), {64, 1}},
      {"a form feed", PlainLines(1, 3) + "\f" + PlainLines(4, 5), {3, 2}},
      {"no empty page for a leading or a doubled form feed",
       "\f" + PlainLines(1, 2) + "\f\f" + PlainLines(3, 3),
       {2, 1}},
      {"no empty page for a final form feed", PlainLines(1, 2) + "\f", {2}},
      {"empty lines take rows too", std::string(63, '\n') + "x\ny", {1, 1}},
  };
  for (const auto& c : cases) {
    const auto pages = LayOutPages(ParsePrinterStream(c.bytes), g, FakeMeasure);
    std::vector<std::size_t> counts;
    for (const auto& page : pages) counts.push_back(page.texts.size());
    EXPECT_EQ(counts, c.texts_per_page) << c.what;
  }
  const auto pages = LayOutPages(ParsePrinterStream(PlainLines(1, 65)), g, FakeMeasure);
  EXPECT_EQ(pages[1].texts[0].utf8, "line 65");
  EXPECT_DOUBLE_EQ(pages[1].texts[0].baseline_pt, pages[0].texts[0].baseline_pt);
  EXPECT_DOUBLE_EQ(pages[0].texts[63].baseline_pt - pages[0].texts[0].baseline_pt, 63 * 12.0);
}

TEST(PageLayout, TextAtTenCharactersPerInch) {
  const PageGeometry g;
  const auto pages = LayOutPages(ParsePrinterStream("          x\r\n"), g, FakeMeasure);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].texts.size(), 1u);
  const PlacedText& t = pages[0].texts[0];
  EXPECT_DOUBLE_EQ(t.x_pt - g.LeftMarginPt(), 10 * 7.2);  // blanks advance whole columns
  EXPECT_DOUBLE_EQ(t.size_pt, 12);
  // Column 1 a quarter inch in, as on a LaserJet's logical page; the 80 columns fit A4.
  EXPECT_DOUBLE_EQ(g.LeftMarginPt(), 18);
  EXPECT_LT(g.LeftMarginPt() + 80 * 7.2, 595.2756);
}

TEST(PageLayout, HeadingAsLargeAsFitsTheLine) {
  const PageGeometry g;
  // 20 heading glyphs are 10 em: 576 pt / 10 em = 57.6 pt, below the 72 asked for.
  const std::string long_heading = kEsc + "(s72V" + std::string(20, 'H') + "\r\n" + kEsc + "E";
  // 2 glyphs would fit at 576 pt: the 72 asked for is the limit.
  const std::string short_heading = kEsc + "(s72V" + "Hi\r\n" + kEsc + "E";
  const auto long_page = LayOutPages(ParsePrinterStream(long_heading + "next\r\n"), g, FakeMeasure);
  const auto short_page =
      LayOutPages(ParsePrinterStream(short_heading + "next\r\n"), g, FakeMeasure);
  ASSERT_EQ(long_page.at(0).texts.size(), 2u);
  ASSERT_EQ(short_page.at(0).texts.size(), 2u);
  EXPECT_DOUBLE_EQ(long_page[0].texts[0].size_pt, 57.6);
  EXPECT_EQ(long_page[0].texts[0].font, FontKind::kHeading);
  EXPECT_DOUBLE_EQ(short_page[0].texts[0].size_pt, 72);
  // The heading takes the rows its size needs (1.2 em): 69.12 pt is 6 rows, 86.4 pt 8 rows; the
  // line after the reset takes one.
  EXPECT_EQ(long_page[0].rows_used, 6 + 1);
  EXPECT_EQ(short_page[0].rows_used, 8 + 1);
  EXPECT_EQ(long_page[0].texts[1].font, FontKind::kText);
  // Trailing blanks do not make a heading smaller.
  const auto padded = LayOutPages(
      ParsePrinterStream(kEsc + "(s72V" + std::string(20, 'H') + std::string(60, ' ') + "\r\n"), g,
      FakeMeasure);
  EXPECT_DOUBLE_EQ(padded.at(0).texts.at(0).size_pt, 57.6);
}

TEST(PageLayout, HeadingTallerThanTheRestOfThePageStartsTheNext) {
  const PageGeometry g;
  const std::string heading = kEsc + "(s72V" + "Hi\r\n";  // 8 rows
  const auto pages = LayOutPages(ParsePrinterStream(PlainLines(1, 60) + heading), g, FakeMeasure);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].rows_used, 60);
  EXPECT_EQ(pages[1].texts.at(0).utf8, "Hi");
}

// Every heading-font line of a job gets one size, the largest at which the widest of them fits:
// the days' dates whatever the weekday's length, the rule, and a short line 1 alike.
TEST(PageLayout, OneHeadingSizeForEveryHeadingLineOfAJob) {
  const PageGeometry g;
  const std::string job = DayPrint("Freitag, 2. 3.1990", {{"Brot", ""}}) +
                          DayPrint("Donnerstag, 1. 3.1990", {{"Wochenmarkt", "   12.50"}});
  const auto pages = LayOutPages(ParsePrinterStream(job), g, FakeMeasure);
  std::vector<std::string> heading_texts;
  // The widest heading-font line is the rule of 79 dashes, 39.5 em of the fake font.
  const double expected = 576.0 / 39.5;
  for (const auto& page : pages)
    for (const auto& text : page.texts)
      if (text.font == FontKind::kHeading) {
        heading_texts.push_back(text.utf8);
        EXPECT_DOUBLE_EQ(text.size_pt, expected) << text.utf8;
      }
  // Each day: the date, the rule, line 1.
  EXPECT_EQ(heading_texts.size(), 6u);
  EXPECT_EQ(heading_texts.at(0), "Freitag, 2. 3.1990");
  EXPECT_EQ(heading_texts.at(2), "Brot");

  // Alone, a long and a short heading each take their own size; in one job the long one's.
  const std::string long_heading = kEsc + "(s72V" + std::string(20, 'H') + "\r\n" + kEsc + "E";
  const std::string short_heading = kEsc + "(s72V" + "Hi\r\n" + kEsc + "E";
  const auto both = LayOutPages(ParsePrinterStream(short_heading + long_heading), g, FakeMeasure);
  ASSERT_EQ(both.at(0).texts.size(), 2u);
  EXPECT_DOUBLE_EQ(both[0].texts[0].size_pt, 57.6);
  EXPECT_DOUBLE_EQ(both[0].texts[1].size_pt, 57.6);
}

TEST(PageLayout, AHeadingNeverTallerThanAPage) {
  const PageGeometry g;
  const auto pages =
      LayOutPages(ParsePrinterStream(kEsc + "(s999VH\r\n" + kEsc + "Enext\r\n"), g, FakeMeasure);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].rows_used, g.rows);
  EXPECT_LE(pages[0].texts.at(0).size_pt * 1.2, g.rows * g.row_pt);
  EXPECT_GT(pages[0].texts.at(0).baseline_pt, 0);
  EXPECT_EQ(pages[1].texts.at(0).utf8, "next");
}

// The layout hands a page on as soon as the next line does not fit, not at the end of the job.
TEST(PageLayout, PagesAreHandedOnOneAtATime) {
  const PageGeometry g;
  int handed = 0;
  PageLayout layout(g, FakeMeasure, 0, [&handed](Page&&) { ++handed; });
  const auto items = ParsePrinterStream(PlainLines(1, 129));
  for (std::size_t i = 0; i < items.size(); ++i) {
    layout.Add(items[i]);
    EXPECT_EQ(handed, static_cast<int>(i / 64)) << i;
  }
  layout.Finish();
  EXPECT_EQ(handed, 3);
}

}  // namespace
}  // namespace lpt2pdf
