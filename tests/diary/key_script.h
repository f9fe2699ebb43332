// SPDX-License-Identifier: MIT
#pragma once
// Key scripts for the day screen and its line editor: a builder that follows where the line
// cursor goes and whether insert mode is on, where the marker stands on a screen, and the day
// screen a freshly started diary draws for a year file, to compare an edited screen with.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "diary/diary.h"
#include "diary/screen_layout.h"
#include "storage/file_system.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temporary_folder.h"

namespace diary::testing {

// Keys as they are typed. The builder keeps the line and column of the line cursor (the line
// cursor moves with To and with the Enter that ends an edit, Take) and insert mode (every
// extended Insert key toggles it, in the command loop and in the editor alike).
class KeyScript {
 public:
  KeyScript() = default;
  // Keys typed with the line cursor on `line` in `column`.
  KeyScript(int line, int column) : line_(line), column_(column) {}

  KeyScript& Type(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  KeyScript& Key(std::uint8_t byte, int times = 1) {
    bytes_.insert(bytes_.end(), static_cast<std::size_t>(times), byte);
    return *this;
  }
  KeyScript& Ext(std::uint8_t scan_code, int times = 1) {
    for (int i = 0; i < times; ++i) {
      bytes_.insert(bytes_.end(), {console::keys::kExtended, scan_code});
      if (scan_code == console::keys::kInsert) insert_ = !insert_;
    }
    return *this;
  }
  // In the command loop: the line cursor goes up or down in the text column, then into
  // `column`, so the marker passes over no amount on its way.
  KeyScript& To(int line, int column) {
    if (column_ != kTextColumn && line != line_) {
      Ext(console::keys::kLeft);
      column_ = kTextColumn;
    }
    if (line > line_) Ext(console::keys::kDown, line - line_);
    if (line < line_) Ext(console::keys::kUp, line_ - line);
    line_ = line;
    if (column != column_) Ext(console::keys::kRight);  // Right goes to the other column
    column_ = column;
    return *this;
  }
  // Keys typed inside an edit (the line cursor stays where it is; Insert toggles).
  KeyScript& Then(const KeyScript& keys) {
    bytes_.insert(bytes_.end(), keys.bytes_.begin(), keys.bytes_.end());
    if (keys.insert_) insert_ = !insert_;
    return *this;
  }
  // Enter in the command loop: the edit of the field under the line cursor begins.
  KeyScript& Edit() { return Key(console::keys::kEnter); }
  // Enter that ends an edit: the line cursor goes down a line, from line 14 to line 1.
  KeyScript& Take() {
    Key(console::keys::kEnter);
    line_ = line_ == 14 ? 1 : line_ + 1;
    return *this;
  }

  // The number of keys before the next one: SetBeforeReadKey's count when the diary is about to
  // read it.
  std::size_t Mark() const { return bytes_.size(); }
  int line() const { return line_; }
  int column() const { return column_; }
  bool insert() const { return insert_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  void QueueOn(console::ScriptedConsole& c) const {
    for (std::uint8_t b : bytes_) c.QueueKey(b);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  int line_ = 1;
  int column_ = kTextColumn;
  bool insert_ = false;
};

// A place of the line cursor.
struct CursorPlace {
  int line = 0;
  int column = 0;
  friend bool operator==(const CursorPlace&, const CursorPlace&) = default;
  friend std::ostream& operator<<(std::ostream& out, const CursorPlace& p) {
    return out << "line " << p.line << (p.column == kTextColumn ? " text" : " amount");
  }
};

// Every place where the marker (glyph 26 in yellow) stands on the screen.
inline std::vector<CursorPlace> MarkersOn(const console::Surface& s) {
  std::vector<CursorPlace> places;
  for (int line = 1; line <= 14; ++line) {
    for (int column : {kTextColumn, kAmountColumn}) {
      if (console::BitmapTextAt(s, MarkerX(column), LineY(line), console::kYellow, 1) ==
          kMarkerGlyph)
        places.push_back({line, column});
    }
  }
  return places;
}

// The screen a diary started on `date` draws over `year_file` (the bytes of the year file of
// `date`), with the line cursor brought to `place` and insert mode on when `insert`. The diary
// runs in a folder of its own below `base`.
inline console::Surface FreshDayScreen(storage::FileSystem& files,
                                       const std::filesystem::path& base, console::SystemDate date,
                                       const std::vector<std::uint8_t>& year_file,
                                       CursorPlace place, bool insert) {
  const test_support::TemporaryFolder drives("fresh", base);
  const auto folder = drives.path() / "drive_c" / "diarix";
  std::filesystem::create_directories(folder);
  if (!year_file.empty()) {
    std::ofstream out(folder / std::to_string(date.year), std::ios::binary);
    out.write(reinterpret_cast<const char*>(year_file.data()),
              static_cast<std::streamsize>(year_file.size()));
  }
  console::ScriptedConsole fresh(date);
  KeyScript keys;
  keys.To(place.line, place.column);
  if (insert) keys.Ext(console::keys::kInsert);
  keys.QueueOn(fresh);
  Diary other(fresh, files, folder);
  other.Run();
  return *fresh.ScreenAtQuit();
}

// Where two screens differ first, or empty when they are alike.
inline std::string FirstDifference(const console::Surface& a, const console::Surface& b) {
  for (int y = 0; y < console::Surface::kHeight; ++y) {
    for (int x = 0; x < console::Surface::kWidth; ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               std::to_string(a.Pixel(x, y)) + ", drawn afresh " + std::to_string(b.Pixel(x, y));
      }
    }
  }
  return {};
}

}  // namespace diary::testing
