// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/printer_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "console/code_page_437.h"

namespace lpt2pdf {

namespace {

constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kLineFeed = 10;
constexpr char kFormFeed = 12;
constexpr char kCarriageReturn = 13;
constexpr char kEscape = 27;

constexpr double kDefaultPitchCpi = 10;
constexpr double kDefaultHeightPt = 12;
constexpr std::size_t kTabColumns = 8;

bool InRange(std::uint8_t b, int low, int high) {
  return b >= low && b <= high;
}

class StreamReader {
 public:
  explicit StreamReader(const StreamOptions& options) : options_(options) {}

  std::vector<StreamItem> Read(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const char c = bytes[i];
      if (c == kEscape) {
        i = ReadEscape(bytes, i);
        continue;
      }
      ++i;
      switch (c) {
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
          StartSegmentAt(column_ > 0 ? column_ - 1 : 0);
          break;
        case kTab:
          do {
            PutGlyph(" ");
          } while (column_ % kTabColumns != 0);
          break;
        default:
          PutByte(static_cast<std::uint8_t>(c));
          break;
      }
    }
    if (!line_.segments.empty()) EndLine();
    return std::move(items_);
  }

 private:
  // Returns the index after the sequence that starts with the ESC at `start`.
  std::size_t ReadEscape(std::string_view bytes, std::size_t start) {
    std::size_t i = start + 1;
    if (i >= bytes.size()) return i;
    const auto first = static_cast<std::uint8_t>(bytes[i]);
    if (InRange(first, 48, 126)) {  // two-character sequence
      if (first == 'E') Reset();
      return i + 1;
    }
    if (!InRange(first, 33, 47)) return i;  // not a sequence: the ESC alone is dropped
    ++i;
    std::uint8_t group = 0;
    if (i < bytes.size() && InRange(static_cast<std::uint8_t>(bytes[i]), 96, 126)) {
      group = static_cast<std::uint8_t>(bytes[i]);
      ++i;
    }
    // Parameterized: value and parameter character pairs; a lower-case one continues the
    // sequence, an upper-case one ends it.
    for (;;) {
      const std::size_t value_start = i;
      while (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-' || bytes[i] == '.' ||
                                  (bytes[i] >= '0' && bytes[i] <= '9')))
        ++i;
      if (i >= bytes.size()) return i;
      const std::string value_text(bytes.substr(value_start, i - value_start));
      const double value = value_text.empty() ? 0 : std::strtod(value_text.c_str(), nullptr);
      const auto parameter = static_cast<std::uint8_t>(bytes[i]);
      const bool last = InRange(parameter, 64, 94);
      if (!last && !InRange(parameter, 96, 126)) return i;  // malformed: stop before it
      ++i;
      const auto command = static_cast<std::uint8_t>(last ? parameter : parameter - 32);
      Apply(first, group, command, value);
      if (command == 'W' || (first == '&' && group == 'p' && command == 'X')) {
        // Binary data of `value` bytes follows (fonts, raster graphics); transparent print data
        // is printed as it is.
        const std::size_t count =
            value > 0 ? std::min(static_cast<std::size_t>(value), bytes.size() - i) : 0;
        if (command == 'X') {
          for (std::size_t k = 0; k < count; ++k) PutByte(static_cast<std::uint8_t>(bytes[i + k]));
        }
        i += count;
      }
      if (last) return i;
    }
  }

  void Apply(std::uint8_t first, std::uint8_t group, std::uint8_t command, double value) {
    if (first != '(' || group != 's' || value <= 0) return;
    if (command == 'H') pitch_cpi_ = value;
    if (command == 'V') height_pt_ = value;
  }

  void Reset() {
    pitch_cpi_ = kDefaultPitchCpi;
    height_pt_ = kDefaultHeightPt;
    if (!options_.reset_ejects_page) return;
    if (!line_.segments.empty()) EndLine();
    Eject();
  }

  void PutByte(std::uint8_t b) {
    if (InRange(b, 32, 126)) {
      PutGlyph(std::string(1, static_cast<char>(b)));
    } else if (b >= 127) {
      PutGlyph(console::Cp437ToUtf8(std::string(1, static_cast<char>(b))));
    }
    // Other control bytes print nothing on a PCL printer.
  }

  void PutGlyph(const std::string& utf8) {
    if (line_.segments.empty() || segment_pending_) {
      line_.segments.push_back(Segment{pending_column_, {}});
      segment_pending_ = false;
    }
    const bool heading = height_pt_ > kDefaultHeightPt || pitch_cpi_ < kDefaultPitchCpi;
    const FontKind font = heading ? FontKind::kHeading : FontKind::kText;
    double requested = kDefaultHeightPt;
    if (heading) {
      // A fixed-pitch font of p characters per inch is 120 / p points high (10 cpi: 12 points).
      requested = height_pt_ > kDefaultHeightPt ? height_pt_ : 120 / pitch_cpi_;
    }
    auto& runs = line_.segments.back().runs;
    if (runs.empty() || runs.back().font != font || runs.back().requested_pt != requested)
      runs.push_back(Run{font, requested, {}});
    runs.back().utf8 += utf8;
    ++column_;
  }

  void StartSegmentAt(std::size_t column) {
    pending_column_ = column;
    segment_pending_ = true;
    column_ = column;
  }

  void EndLine() {
    items_.push_back(StreamItem{StreamItem::Kind::kLine, std::move(line_)});
    line_ = PrintedLine{};
    column_ = 0;
    pending_column_ = 0;
    segment_pending_ = false;
  }

  void Eject() { items_.push_back(StreamItem{StreamItem::Kind::kPageEject, {}}); }

  const StreamOptions& options_;
  std::vector<StreamItem> items_;
  PrintedLine line_;
  std::size_t column_ = 0;
  std::size_t pending_column_ = 0;
  bool segment_pending_ = false;
  double pitch_cpi_ = kDefaultPitchCpi;
  double height_pt_ = kDefaultHeightPt;
};

}  // namespace

bool PrintedLine::HasFont(FontKind font) const {
  for (const auto& segment : segments)
    for (const auto& run : segment.runs)
      if (run.font == font) return true;
  return false;
}

std::string PrintedLine::PlainText() const {
  std::string text;
  for (const auto& segment : segments)
    for (const auto& run : segment.runs) text += run.utf8;
  return text;
}

std::vector<StreamItem> ParsePrinterStream(std::string_view bytes, const StreamOptions& options) {
  return StreamReader(options).Read(bytes);
}

}  // namespace lpt2pdf
