// SPDX-License-Identifier: MIT
#pragma once
// Reads the bytes a program sent to a PCL printer as a printer would: text in code page 437,
// line ends, form feeds and the escape sequences that change the font. Only what decides how the
// text looks is kept; every other escape sequence is skipped by its syntax.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lpt2pdf {

enum class FontKind {
  kText,     // the printer's default font: fixed pitch, 10 characters per inch, 12 points
  kHeading,  // a font larger than the default was asked for (lower pitch or greater height)
};

// Characters printed one after another in one font.
struct Run {
  FontKind font = FontKind::kText;
  double requested_pt = 12;  // the height the stream asked for
  std::string utf8;
  friend bool operator==(const Run&, const Run&) = default;
};

// What is printed from one print position on: a line starts one at the left margin, a carriage
// return without a line feed starts another there (overprinting), a backspace one column back.
struct Segment {
  std::size_t start_column = 0;  // in columns of the default font
  std::vector<Run> runs;
  friend bool operator==(const Segment&, const Segment&) = default;
};

struct PrintedLine {
  std::vector<Segment> segments;
  bool HasFont(FontKind font) const;  // any run in that font
  std::string PlainText() const;      // every run of every segment, in order (for tests)
  friend bool operator==(const PrintedLine&, const PrintedLine&) = default;
};

// The stream as lines and page ejects, in order.
struct StreamItem {
  enum class Kind { kLine, kPageEject };
  Kind kind = Kind::kLine;
  PrintedLine line;  // for kLine
};

struct StreamOptions {
  // A LaserJet prints the partial page when it receives the reset ESC E. The diary sends a reset
  // inside every day it prints, so by default a reset only restores the default font and the page
  // goes on; with this set it also ejects a page that holds anything.
  bool reset_ejects_page = false;
};

// Splits the stream into lines. A line ends with a line feed (a carriage return before it only
// returns to the margin); a form feed ends the line and ejects the page; the last line needs no
// line end. Control bytes a printer does not print (0 to 31 except BS, HT, LF, FF, CR, ESC) are
// dropped; bytes 127 to 255 become their code page 437 characters.
std::vector<StreamItem> ParsePrinterStream(std::string_view bytes,
                                           const StreamOptions& options = {});

}  // namespace lpt2pdf
