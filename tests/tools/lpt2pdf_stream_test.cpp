// SPDX-License-Identifier: MIT
// Reading the printer stream: fonts, control bytes, escape sequences skipped by their syntax,
// overprinting, and bounds that hold whatever the bytes are.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lpt2pdf_fixtures.h"
#include "tools/lpt2pdf/printer_stream.h"

namespace lpt2pdf {
namespace {

using namespace fixtures;

// --- reading the stream ---

TEST(PrinterStream, HeadingFontLastsUntilTheReset) {
  const auto items = ParsePrinterStream(DayPrint("Sonntag, 4. 3.1990", {{"Brot", "   12.50"}}));
  const auto lines = Lines(items);
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(Ejects(items), 0);
  EXPECT_TRUE(lines[0].segments.empty());  // the empty line before the heading
  EXPECT_EQ(lines[1].PlainText(), std::string(11, ' ') + "Sonntag, 4. 3.1990");
  // Heading, rule and line 1 come before the reset: all in the large font.
  for (int i : {1, 2, 3}) {
    EXPECT_TRUE(lines[i].HasFont(FontKind::kHeading)) << i;
    EXPECT_FALSE(lines[i].HasFont(FontKind::kText)) << i;
  }
  EXPECT_EQ(lines[1].segments[0].runs.back().requested_pt, 72);
  EXPECT_EQ(lines[3].PlainText().substr(0, 4), "Brot");
  EXPECT_TRUE(lines[4].segments.empty());  // the reset line
  for (std::size_t i = 5; i < lines.size(); ++i) {
    EXPECT_FALSE(lines[i].HasFont(FontKind::kHeading)) << i;
    EXPECT_TRUE(lines[i].HasFont(FontKind::kText)) << i;
  }
}

TEST(PrinterStream, ControlBytesAndCodePage) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // PlainText of each line
    int ejects;
  };
  const std::vector<Case> cases = {
      {"code page 437",
       "K\x84se \x94l Gr\x81\xe1"
       "e \x8e\x99\x9a \xc4\xb3\xda \x7f",
       {"K\u00e4se \u00f6l Gr\u00fc\u00dfe \u00c4\u00d6\u00dc \u2500\u2502\u250c \u2302"},
       0},
      {"unprinted control bytes dropped",
       std::string("a\x07"
                   "b\x00"
                   "c",
                   5),
       {"abc"},
       0},
      {"line feed alone ends a line", "a\nb\r\nc", {"a", "b", "c"}, 0},
      {"no extra line after the last line end", "a\r\n", {"a"}, 0},
      {"form feed ends the line and ejects", "a\fb", {"a", "b"}, 1},
      {"tab to the next multiple of 8", "ab\tc", {"ab      c"}, 0},
      {"sequences skipped by their syntax",
       kEsc + "&l0O" + kEsc + "(10U" + kEsc + "*c100a2B" + "x" + kEsc + "*b3W\x01\x02\x03" + "y" +
           kEsc + "9z",
       {"xyz"},
       0},
      {"transparent data printed", kEsc + "&p2X\x0c\x84" + "!", {"\u00e4!"}, 0},
      {"an unfinished sequence at the end", "a" + kEsc + "(s1", {"a"}, 0},
  };
  for (const auto& c : cases) {
    const auto items = ParsePrinterStream(c.bytes);
    std::vector<std::string> texts;
    for (const auto& line : Lines(items)) texts.push_back(line.PlainText());
    EXPECT_EQ(texts, c.lines) << c.what;
    EXPECT_EQ(Ejects(items), c.ejects) << c.what;
  }
}

TEST(PrinterStream, CarriageReturnAndBackspaceOverprint) {
  const auto lines = Lines(ParsePrinterStream("abc\r___\nab\bX\n"));
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].segments.size(), 2u);
  EXPECT_EQ(lines[0].segments[1].start_column, 0u);
  EXPECT_EQ(lines[0].segments[1].runs[0].utf8, "___");
  ASSERT_EQ(lines[1].segments.size(), 2u);
  EXPECT_EQ(lines[1].segments[1].start_column, 1u);
  EXPECT_EQ(lines[1].segments[1].runs[0].utf8, "X");
}

TEST(PrinterStream, ResetEjectsThePageOnlyWhenAskedTo) {
  const std::string bytes = DayPrint("Montag, 5. 3.1990", {});
  EXPECT_EQ(Ejects(ParsePrinterStream(bytes)), 0);
  const auto items = ParsePrinterStream(bytes, StreamOptions{.reset_ejects_page = true});
  EXPECT_EQ(Ejects(items), 1);
  ASSERT_EQ(items[4].kind, StreamItem::Kind::kPageEject);  // after empty, heading, rule, line 1
  EXPECT_EQ(Lines(items).size(), 19u);
}

// The reader keeps its place between pieces: a stream fed one byte at a time, or cut anywhere,
// gives what it gives whole.
TEST(PrinterStream, PiecesOfAnySizeReadAsTheWhole) {
  const std::string bytes = DayPrint("Freitag, 2. 3.1990", {{"K\x84se", "   12.50"}}) + kEsc +
                            "*b3W\x01\x1b\x0a" + kEsc + "&p2X\x0c\x84" + "\f" + kEsc + "(s12h10V" +
                            "a\bb\tc\r\n";
  const auto whole = ParsePrinterStream(bytes);
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}}) {
    std::vector<StreamItem> items;
    PrinterStreamReader reader({},
                               [&items](StreamItem&& item) { items.push_back(std::move(item)); });
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      reader.Feed(std::string_view(bytes).substr(at, piece));
    reader.Finish();
    ASSERT_EQ(items.size(), whole.size()) << piece;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].kind, whole[i].kind) << piece << " " << i;
      EXPECT_EQ(items[i].line, whole[i].line) << piece << " " << i;
    }
  }
}

// Numbers far beyond what a printer takes are held to its range before they are used (a count
// of 1e30 bytes once converted to an integer out of range).
TEST(PrinterStream, NumbersOfSequencesAreBounded) {
  const std::string many_digits(100000, '9');
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;          // PlainText of every line, joined by '|'
    double requested_pt = 12;  // of the last run of the first line
  };
  const std::vector<Case> cases = {
      {"a data count of 1e30 skips at most 32767 bytes",
       "a" + kEsc + "(s1000000000000000000000000000000W" + std::string(32767, 'x') + "b\r\nc",
       "ab|c"},
      {"a count of a hundred thousand digits",
       "a" + kEsc + "*b" + many_digits + "W" + std::string(32767, 'x') + "b", "ab"},
      {"a negative or fractional count skips nothing",
       "a" + kEsc + "*b-5W" + "b" + kEsc + "*b0.5W" + "c", "abc"},
      {"a huge height is the largest a printer takes", kEsc + "(s" + many_digits + "VH", "H",
       999.75},
      {"a pitch near zero is the lowest a printer takes", kEsc + "(s0.0001HH", "H", 1200},
      {"a sign or point in the middle ends the number", kEsc + "(s24-5.5.5VH", "H", 24},
      {"a negative height changes nothing", kEsc + "(s-72VH", "H", 12},
  };
  for (const auto& c : cases) {
    const auto lines = Lines(ParsePrinterStream(c.bytes));
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "|") + line.PlainText();
    EXPECT_EQ(text, c.text) << c.what;
    ASSERT_FALSE(lines.empty()) << c.what;
    ASSERT_FALSE(lines[0].segments.empty()) << c.what;
    EXPECT_DOUBLE_EQ(lines[0].segments.back().runs.back().requested_pt, c.requested_pt) << c.what;
  }
}

// A carriage return loop overprints one line for ever: it keeps its first characters, the lines
// after it are whole, and the reader counts the lines it cut.
TEST(PrinterStream, OneLineHoldsABoundedNumberOfCharacters) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += "ab\r";
  bytes += "\n" + std::string(kMaxLineCharacters + 10, 'c') + "\nnext\n";
  std::vector<StreamItem> items;
  PrinterStreamReader reader({}, [&items](StreamItem&& item) { items.push_back(std::move(item)); });
  reader.Feed(bytes);
  reader.Finish();
  const auto lines = Lines(items);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].PlainText().size(), kMaxLineCharacters);
  EXPECT_EQ(lines[0].segments.size(), kMaxLineCharacters / 2);
  EXPECT_EQ(lines[1].PlainText(), std::string(kMaxLineCharacters, 'c'));
  EXPECT_EQ(lines[2].PlainText(), "next");
  EXPECT_EQ(reader.CutLines(), 2u);
}

}  // namespace
}  // namespace lpt2pdf
