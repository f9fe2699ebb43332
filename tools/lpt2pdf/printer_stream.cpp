// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/printer_stream.h"

#include <algorithm>
#include <cstdint>

#include "basics/code_page_437.h"

namespace lpt2pdf {

namespace {

// Turns a printer's byte stream into lines and page ejects with a state machine that takes one
// byte at a time. Byte sends text and controls to the current line, and leads escape sequences
// through their group, value and data states; Parameter closes each value and lets Apply change
// the font. PutGlyph picks the font from the pitch and height then in force, and EndLine hands the
// line to the sink and clears the per-line state. Everything is kept in members between calls, so
// Feed may stop inside a sequence; Finish follows the last Feed to deliver an unended line.
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kLineFeed = 10;
constexpr char kFormFeed = 12;
constexpr char kCarriageReturn = 13;
constexpr char kEscape = 27;

constexpr double kDefaultPitchCpi = 10;
constexpr double kDefaultHeightPt = 12;
// The ranges a PCL printer accepts for a font's pitch and height.
constexpr double kLowestPitchCpi = 0.1;
constexpr double kHighestHeightPt = 999.75;
constexpr std::size_t kTabColumns = 8;
// Digits past these add nothing once the value is clamped.
constexpr double kLargestMagnitude = 1e6;
constexpr int kMostDecimals = 6;

bool InRange(std::uint8_t b, int low, int high) {
  return b >= low && b <= high;
}

bool IsValueCharacter(std::uint8_t b) {
  return b == '+' || b == '-' || b == '.' || InRange(b, '0', '9');
}

}  // namespace

// Builds the number digit by digit: "-12.5" sets the sign, then goes 1, 12, and after the point
// adds 5 * 0.1. A sign or point out of place stops it, so "12-5" stays 12.
void PrinterStreamReader::Number::Add(char c) {
  if (stopped) return;
  if (c == '+' || c == '-') {
    if (signed_ || digits || point) {
      stopped = true;
      return;
    }
    signed_ = true;
    negative = c == '-';
  } else if (c == '.') {
    if (point) {
      stopped = true;
      return;
    }
    point = true;
  } else {
    digits = true;
    const double digit = c - '0';
    if (!point) {
      // The cap keeps endless digits from growing to infinity; it lies above kMaxParameterValue,
      // so Value returns the same result.
      magnitude = std::min(kLargestMagnitude, magnitude * 10 + digit);
    } else if (decimals < kMostDecimals) {
      ++decimals;
      scale /= 10;
      magnitude += digit * scale;
    }
  }
}

double PrinterStreamReader::Number::Value() const {
  // Clamped before the sign is applied, so -40000 becomes -32767.
  const double value = std::min(magnitude, kMaxParameterValue);
  return negative ? -value : value;
}

PrinterStreamReader::PrinterStreamReader(const StreamOptions& options, ItemSink sink)
    : options_(options), sink_(std::move(sink)) {}

void PrinterStreamReader::Feed(std::string_view bytes) {
  for (const char c : bytes) Byte(static_cast<std::uint8_t>(c));
}

void PrinterStreamReader::Finish() {
  state_ = State::kText;
  // A stream that ended with a line feed has no segments left here and gets no extra empty line.
  if (!line_.segments.empty()) EndLine();
}

// A case that returns has consumed the byte; one that breaks passes it to the text switch below.
// So a line feed right after ESC still ends the line.
void PrinterStreamReader::Byte(std::uint8_t b) {
  switch (state_) {
    case State::kEscape:
      if (InRange(b, 48, 126)) {  // a two-character sequence
        if (b == 'E') Reset();
        state_ = State::kText;
        return;
      }
      if (InRange(b, 33, 47)) {  // a parameterized sequence
        first_ = b;
        // Cleared so that a sequence without a group character is not taken for the group of an
        // earlier one.
        group_ = 0;
        state_ = State::kGroup;
        return;
      }
      state_ = State::kText;  // not a sequence: the ESC alone is dropped
      break;
    case State::kGroup:
      // The state changes before the nested Byte call, which then reads the byte as part of the
      // value: in ESC ( 1 0 U, the "1" is no group character and becomes the first digit.
      state_ = State::kValue;
      number_ = Number{};
      if (InRange(b, 96, 126)) {
        group_ = b;
      } else {
        Byte(b);  // no group character: this one begins the value
      }
      return;
    case State::kValue:
      if (IsValueCharacter(b)) {
        number_.Add(static_cast<char>(b));
        return;
      }
      if (InRange(b, 64, 94) || InRange(b, 96, 126)) {
        Parameter(b);
        return;
      }
      state_ = State::kText;  // malformed: the sequence ends before this byte
      break;
    case State::kData:
      // Data bytes bypass the text switch, so an ESC or form feed among them has no effect.
      if (data_printed_) PutByte(b);
      // This state is entered with at least one byte left, so the count cannot wrap below zero.
      if (--data_left_ == 0) state_ = data_then_end_ ? State::kText : State::kValue;
      return;
    case State::kText:
      break;
  }

  switch (static_cast<char>(b)) {
    case kEscape:
      state_ = State::kEscape;
      break;
    case kLineFeed:
      EndLine();
      break;
    case kCarriageReturn:
      StartSegmentAt(0);
      break;
    case kFormFeed:
      if (!line_.segments.empty()) EndLine();
      Eject();
      break;
    case kBackspace:
      // The column is unsigned, so a backspace at the margin has to stay at 0.
      StartSegmentAt(column_ > 0 ? column_ - 1 : 0);
      break;
    case kTab: {
      // The next multiple of 8 beyond the column: 3 goes to 8, and 8 goes to 16. PutGlyph advances
      // the column even on a full line, so the loop ends.
      const std::size_t stop = (column_ / kTabColumns + 1) * kTabColumns;
      while (column_ < stop) PutGlyph(" ");
      break;
    }
    default:
      PutByte(b);
      break;
  }
}

// A parameter character: a lower-case one continues the sequence, an upper-case one ends it.
void PrinterStreamReader::Parameter(std::uint8_t b) {
  const bool last = InRange(b, 64, 94);
  // Lower case maps to its capital, so ESC ( s 5 h 2 4 V applies H with 5, goes on, then applies V
  // with 24 and ends.
  const auto command = static_cast<std::uint8_t>(last ? b : b - 32);
  const double value = number_.Value();
  number_ = Number{};
  Apply(command, value);
  state_ = last ? State::kText : State::kValue;
  const bool printed = first_ == '&' && group_ == 'p' && command == 'X';
  // A count below 1 must not enter the data state, which subtracts before it tests for zero.
  if ((command == 'W' || printed) && value >= 1) {
    // Binary data of `value` bytes follows (fonts, raster graphics); transparent print data is
    // printed as it is.
    data_left_ = static_cast<std::size_t>(value);
    data_printed_ = printed;
    // Remembers where to go once the data is used up, since kData replaces the state chosen above.
    data_then_end_ = last;
    state_ = State::kData;
  }
}

void PrinterStreamReader::Apply(std::uint8_t command, double value) {
  // Ignoring zero and negative values keeps the pitch above zero, which the division in PutGlyph
  // relies on.
  if (first_ != '(' || group_ != 's' || value <= 0) return;
  if (command == 'H') pitch_cpi_ = std::max(value, kLowestPitchCpi);
  if (command == 'V') height_pt_ = std::min(value, kHighestHeightPt);
}

void PrinterStreamReader::Reset() {
  pitch_cpi_ = kDefaultPitchCpi;
  height_pt_ = kDefaultHeightPt;
  if (!options_.reset_ejects_page) return;
  if (!line_.segments.empty()) EndLine();
  Eject();
}

void PrinterStreamReader::PutByte(std::uint8_t b) {
  if (InRange(b, 32, 126)) {
    PutGlyph(std::string(1, static_cast<char>(b)));
  } else if (b >= 127) {
    PutGlyph(basics::Cp437ToUtf8(std::string(1, static_cast<char>(b))));
  }
  // Other control bytes print nothing on a PCL printer.
}

void PrinterStreamReader::PutGlyph(const std::string& utf8) {
  // Counted before the limit check, so tabs and backspaces still work from the right column on a
  // cut line.
  ++column_;
  if (line_characters_ >= kMaxLineCharacters) {
    line_cut_ = true;
    return;
  }
  ++line_characters_;
  if (line_.segments.empty() || segment_pending_) {
    line_.segments.push_back(Segment{pending_column_, {}});
    segment_pending_ = false;
  }
  const bool heading = height_pt_ > kDefaultHeightPt || pitch_cpi_ < kDefaultPitchCpi;
  const FontKind font = heading ? FontKind::kHeading : FontKind::kText;
  double requested = kDefaultHeightPt;
  // Height wins over pitch when both enlarge the font. With the default height, a pitch of 5 gives
  // 120 / 5 = 24 points.
  if (heading) {
    // A fixed-pitch font of p characters per inch is 120 / p points high (10 cpi: 12 points).
    requested = height_pt_ > kDefaultHeightPt ? height_pt_ : 120 / pitch_cpi_;
  }
  auto& runs = line_.segments.back().runs;
  // A new run starts when the font or size changes; otherwise the glyph joins the last one.
  if (runs.empty() || runs.back().font != font || runs.back().requested_pt != requested)
    runs.push_back(Run{font, requested, {}});
  runs.back().utf8 += utf8;
}

// Just notes the position; PutGlyph opens the segment with the next character, so a carriage
// return before a line feed leaves no empty segment.
void PrinterStreamReader::StartSegmentAt(std::size_t column) {
  pending_column_ = column;
  segment_pending_ = true;
  column_ = column;
}

// Also called for a blank line, which reaches the sink without segments. Pitch and height are left
// alone, so a font change lasts into the following lines.
void PrinterStreamReader::EndLine() {
  if (line_cut_) ++cut_lines_;
  sink_(StreamItem{StreamItem::Kind::kLine, std::move(line_)});
  line_ = PrintedLine{};
  line_characters_ = 0;
  line_cut_ = false;
  column_ = 0;
  pending_column_ = 0;
  segment_pending_ = false;
}

void PrinterStreamReader::Eject() {
  sink_(StreamItem{StreamItem::Kind::kPageEject, {}});
}

bool PrintedLine::HasFont(FontKind font) const {
  for (const auto& segment : segments)
    for (const auto& run : segment.runs)
      if (run.font == font) return true;
  return false;
}

// Overprinted segments follow one another: "ab", a carriage return and "cd" give "abcd".
std::string PrintedLine::PlainText() const {
  std::string text;
  for (const auto& segment : segments)
    for (const auto& run : segment.runs) text += run.utf8;
  return text;
}

std::vector<StreamItem> ParsePrinterStream(std::string_view bytes, const StreamOptions& options) {
  std::vector<StreamItem> items;
  PrinterStreamReader reader(options,
                             [&items](StreamItem&& item) { items.push_back(std::move(item)); });
  reader.Feed(bytes);
  reader.Finish();
  return items;
}

}  // namespace lpt2pdf
