// SPDX-License-Identifier: MIT
#pragma once
// Reads the bytes a program sent to a PCL printer as a printer would: text in code page 437,
// line ends, form feeds and the escape sequences that change the font. Only what decides how the
// text looks is kept; every other escape sequence is skipped by its syntax.

#include <cstddef>
#include <cstdint>
#include <functional>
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

// The most characters one line holds, overprinting included: 80 columns struck 50 times over.
// A line with more (a carriage return loop, a stream without line ends) keeps its first ones.
inline constexpr std::size_t kMaxLineCharacters = 4096;

// Every number of an escape sequence is held within the range a PCL printer accepts.
inline constexpr double kMaxParameterValue = 32767;

using ItemSink = std::function<void(StreamItem&&)>;

// Splits the stream into lines, handed to `sink` as each ends, so memory stays that of one line
// whatever the stream holds; the bytes may come in pieces of any size (a sequence may span two
// pieces). A line ends with a line feed (a carriage return before it only returns to the
// margin); a form feed ends the line and ejects the page; the last line needs no line end.
// Control bytes a printer does not print (0 to 31 except BS, HT, LF, FF, CR, ESC) are dropped;
// bytes 127 to 255 become their code page 437 characters.
class PrinterStreamReader {
 public:
  PrinterStreamReader(const StreamOptions& options, ItemSink sink);
  void Feed(std::string_view bytes);
  // Ends the last line; an unfinished escape sequence at the end is dropped.
  void Finish();
  // Lines that held more than kMaxLineCharacters characters.
  std::size_t CutLines() const { return cut_lines_; }

 private:
  enum class State { kText, kEscape, kGroup, kValue, kData };
  // The value of a parameter as strtod reads its longest prefix, without storing its text:
  // sign, digits, a point and digits.
  struct Number {
    bool negative = false, signed_ = false, point = false, digits = false, stopped = false;
    double magnitude = 0, scale = 1;
    int decimals = 0;
    void Add(char c);
    double Value() const;  // within +-kMaxParameterValue
  };

  void Byte(std::uint8_t b);
  void Parameter(std::uint8_t b);
  void Apply(std::uint8_t command, double value);
  void Reset();
  void PutByte(std::uint8_t b);
  void PutGlyph(const std::string& utf8);
  void StartSegmentAt(std::size_t column);
  void EndLine();
  void Eject();

  const StreamOptions options_;
  ItemSink sink_;
  State state_ = State::kText;
  std::uint8_t first_ = 0;  // the character after ESC of a parameterized sequence
  std::uint8_t group_ = 0;
  Number number_;
  bool data_printed_ = false;   // transparent print data, not a font or a raster
  bool data_then_end_ = false;  // the data belonged to the sequence's last parameter
  std::size_t data_left_ = 0;
  PrintedLine line_;
  std::size_t line_characters_ = 0;
  bool line_cut_ = false;
  std::size_t cut_lines_ = 0;
  std::size_t column_ = 0;
  std::size_t pending_column_ = 0;
  bool segment_pending_ = false;
  double pitch_cpi_ = 10;
  double height_pt_ = 12;
};

// The whole stream at once, for tests and small inputs.
std::vector<StreamItem> ParsePrinterStream(std::string_view bytes,
                                           const StreamOptions& options = {});

}  // namespace lpt2pdf
