// SPDX-License-Identifier: MIT
// The terminal's cells against the window's picture: a whole scripted session draws into both,
// and at every key read and every pause (each screen the user sees) each cell the terminal shows
// must be what the picture's pixels read as.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "console/cell_picture.h"
#include "diary_fixture.h"
#include "tests/support/picture_cells.h"

namespace diary::testing {
namespace {

using console::CellPicture;

// Draws everything the diary draws into the scripted console and into a CellPicture; before each
// key read and each pause it hands both to `check`.
class CellMirror final : public console::DiaryConsole {
 public:
  using Check = std::function<void(const console::Surface&, const CellPicture&, bool in_pause)>;
  CellMirror(console::ScriptedConsole& inner, Check check)
      : inner_(inner), check_(std::move(check)) {}

  const CellPicture& cells() const { return cells_; }

  std::uint8_t ReadKey() override {
    check_(inner_.surface(), cells_, false);
    return inner_.ReadKey();
  }
  void Pause(int duration_ms) override {
    check_(inner_.surface(), cells_, true);
    inner_.Pause(duration_ms);
  }
  void SoundOn(int frequency_hz) override { inner_.SoundOn(frequency_hz); }
  void SoundOff() override { inner_.SoundOff(); }
  void ClearText() override { inner_.ClearText(); }
  void MoveTextCursor(int column, int row) override { inner_.MoveTextCursor(column, row); }
  void WriteText(std::string_view bytes) override { inner_.WriteText(bytes); }
  void WriteLineEnd() override { inner_.WriteLineEnd(); }
  void SetTextColor(int colour) override { inner_.SetTextColor(colour); }

  void OpenGraphics() override {
    inner_.OpenGraphics();
    cells_ = CellPicture{};
  }
  void CloseGraphics() override { inner_.CloseGraphics(); }
  void ClearScreen() override {
    inner_.ClearScreen();
    cells_.Clear();
  }
  void SetBackground(int colour) override {
    inner_.SetBackground(colour);
    cells_.SetBackground(colour);
  }
  void SetColor(int colour) override {
    inner_.SetColor(colour);
    cells_.SetColor(colour);
  }
  void SetLineStyle(console::LineStyle style) override {
    inner_.SetLineStyle(style);
    cells_.SetLineStyle(style);
  }
  void DrawLine(int x1, int y1, int x2, int y2) override {
    inner_.DrawLine(x1, y1, x2, y2);
    cells_.DrawLine(x1, y1, x2, y2);
  }
  void DrawRectangle(int x1, int y1, int x2, int y2) override {
    inner_.DrawRectangle(x1, y1, x2, y2);
    cells_.DrawRectangle(x1, y1, x2, y2);
  }
  void SetFill(console::FillPattern pattern, int colour) override {
    inner_.SetFill(pattern, colour);
    cells_.SetFill(pattern, colour);
  }
  void FillBar(int x1, int y1, int x2, int y2) override {
    inner_.FillBar(x1, y1, x2, y2);
    cells_.FillBar(x1, y1, x2, y2);
  }
  void SetTextStyle(console::Font font, console::TextDirection direction, int size) override {
    inner_.SetTextStyle(font, direction, size);
    cells_.SetTextStyle(font, direction, size);
  }
  void DrawText(int x, int y, std::string_view bytes) override {
    inner_.DrawText(x, y, bytes);
    cells_.DrawText(x, y, bytes);
  }
  void MoveTo(int x, int y) override { inner_.MoveTo(x, y); }
  int CurrentX() const override { return inner_.CurrentX(); }
  int CurrentY() const override { return inner_.CurrentY(); }

  void SetBreakChecking(bool enabled) override { inner_.SetBreakChecking(enabled); }
  console::SystemDate GetSystemDate() override { return inner_.GetSystemDate(); }
  void SetSystemDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) override {
    inner_.SetSystemDate(year, month, day);
  }
  basics::IoResult OpenPrinter() override { return inner_.OpenPrinter(); }
  basics::IoResult WritePrinter(std::string_view bytes) override {
    return inner_.WritePrinter(bytes);
  }
  basics::IoResult ClosePrinter() override { return inner_.ClosePrinter(); }
  void BeginPrintJob() override { inner_.BeginPrintJob(); }
  basics::IoResult EndPrintJob() override { return inner_.EndPrintJob(); }
  void WakeOnReadable(int fd, std::function<void()> work) override {
    inner_.WakeOnReadable(fd, std::move(work));
  }
  void ShowNotice(std::string_view title, std::string_view text) override {
    inner_.ShowNotice(title, text);
  }

 private:
  console::ScriptedConsole& inner_;
  Check check_;
  CellPicture cells_;
};

// Columns first..last of a row as UTF-8.
std::string RowText(const CellPicture& cells, int row, int first = 0,
                    int last = CellPicture::kColumns - 1) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    const char32_t c = cells.ShownAt(column, row).character;
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

// "Freitag, 15. 6.1990": a weekday, the day without a blank, the month blank-filled, the year.
bool IsHeaderText(const std::string& words) {
  const auto comma = words.find(", ");
  if (comma == std::string::npos) return false;
  bool weekday = false;
  for (const char* name :
       {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"})
    weekday = weekday || words.substr(0, comma) == name;
  const std::string date = words.substr(comma + 2);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const std::size_t day = date.size() == 10 ? 2 : 1;  // "15. 6.1990" or "4. 6.1990"
  if (!weekday || (date.size() != 9 && date.size() != 10)) return false;
  if (!digit(date[0]) || !digit(date[day - 1]) || date[day] != '.') return false;
  if ((date[day + 1] != ' ' && date[day + 1] != '1') || !digit(date[day + 2])) return false;
  if (date[day + 3] != '.') return false;
  for (std::size_t i = day + 4; i < date.size(); ++i)
    if (!digit(date[i])) return false;
  return true;
}

std::string Describe(const CellPicture::Shown& shown) {
  return "U+" + std::to_string(static_cast<std::uint32_t>(shown.character)) + " colour " +
         std::to_string(shown.foreground) + (shown.edit_cursor ? " cursor" : "");
}

class TerminalCellsTest : public DiaryTest {
 protected:
  // Compares one screen; the title (stroke text only) and the header's inside are read by
  // their words instead.
  void CheckScreen(const console::Surface& surface, const CellPicture& cells, bool in_pause) {
    ++screens_;
    bool stroke = false;
    for (int row = 0; row < CellPicture::kRows; ++row) {
      for (int column = 0; column < CellPicture::kColumns; ++column)
        stroke = stroke || cells.At(column, row).stroke;
    }
    const bool frame = cells.ShownAt(0, 0).character == U'\u250C';
    if (stroke && !frame) {
      bool title = false;
      for (int row = 0; row < CellPicture::kRows; ++row)
        title = title || RowText(cells, row).find("Diarix  Ver.") != std::string::npos;
      EXPECT_TRUE(in_pause && title) << "the title's words stand on the title screen";
      ++titles_;
      return;
    }
    const console::PictureCells reading(surface);
    int wrong = 0;
    for (int row = 0; row < CellPicture::kRows; ++row) {
      for (int column = 0; column < CellPicture::kColumns; ++column) {
        if (frame && (row == 1 || row == 2) && column >= 1 && column <= 78) continue;
        const auto readings = reading.At(column, row);
        const auto shown = cells.ShownAt(column, row);
        bool found = false;
        for (const auto& r : readings) found = found || r == shown;
        if (!found && ++wrong <= 5) {
          ADD_FAILURE() << "screen " << screens_ << " cell (" << column << ", " << row << ") shows "
                        << Describe(shown) << ", the picture reads " << Describe(readings.front());
        }
      }
    }
    if (!frame) return;
    // The header: nothing on its first row, on its second the date's words (or nothing while
    // a date is typed), centred in the box and bright.
    EXPECT_EQ(RowText(cells, 1, 1, 78), std::string(78, ' '));
    const std::string header = RowText(cells, 2, 1, 78);
    const auto first = header.find_first_not_of(' ');
    if (first == std::string::npos) return;
    const auto last = header.find_last_not_of(' ');
    const std::string words = header.substr(first, last - first + 1);
    EXPECT_TRUE(IsHeaderText(words)) << words;
    ++headers_;
    const int left = static_cast<int>(first);
    const int right = 77 - static_cast<int>(last);
    EXPECT_LE(std::abs(left - right), 1) << "centred: " << left << " and " << right;
    EXPECT_TRUE(cells.ShownAt(1 + left, 2).bright);
    EXPECT_EQ(cells.ShownAt(1 + left, 2).foreground, console::kYellow);
  }

  void RunMirrored() {
    CellMirror mirror(con(), [this](const console::Surface& s, const CellPicture& c, bool p) {
      CheckScreen(s, c, p);
    });
    MakeDiary(mirror);
    RunDiary();
  }

  int screens_ = 0;
  int titles_ = 0;
  int headers_ = 0;
};

TEST_F(TerminalCellsTest, EveryScreenOfASessionReadsAsThePicture) {
  // Given June 1990 with a full day 15, a long amount and umlauts, and July without a file.
  MakeYearFile(1990);
  for (int line = 1; line <= 14; ++line)
    PutLine(14, 6, 1990, line, "Zeile " + std::to_string(line) + " \x84\x94\x81\xE1", "1.5");
  PutLine(15, 6, 1990, 2, std::string(62, 'W'), "1234567");
  PutLine(15, 6, 1990, 3, "", "-999999");
  auto& c = StartConsole({1990, 6, 15, 5});
  c.FailPrinterOpen(basics::IoResult::kAccessDenied);  // "DRUCKER ?" flashes at the start
  // Lines typed and corrected in both modes, with the cursor over characters.
  c.QueueKey(kEnter);
  c.QueueKeys("Brot M\x84hre");
  c.QueueExtended(kLeft);
  c.QueueExtended(kLeft);
  c.QueueKey(console::keys::kBackspace);
  c.QueueExtended(kInsert);
  c.QueueKeys("WW");
  c.QueueExtended(kDelete);
  c.QueueKey(console::keys::kTab);
  c.QueueKeys("x");
  c.QueueKey(kEnter);
  // The amount column: over the long amounts, an amount typed, refused and typed again.
  c.QueueExtended(kRight);
  c.QueueExtended(kDown);
  c.QueueExtended(kUp);
  c.QueueKey(kEnter);
  c.QueueKeys("99999");
  c.QueueKey(kEnter);
  c.QueueKeys("12,5");
  c.QueueKey(kEnter);
  c.QueueExtended(kF10);  // insert mode off again
  c.QueueExtended(kLeft);
  // A line recalled from memory and emptied.
  c.QueueKey(kEnter);
  c.QueueExtended(kF6);
  c.QueueExtended(kF4);
  c.QueueKeys("neu");
  c.QueueKey(kEnter);
  // Totals, prints, the days before and after, across the month, a date typed, the search.
  c.QueueExtended(kF2);
  c.QueueKey(' ');
  c.QueueKey(' ');
  c.QueueExtended(kF3);
  c.QueueExtended(kHome);
  c.QueueExtended(kEnd);
  for (int day = 16; day <= 31; ++day) c.QueueExtended(kEnd);
  c.QueueExtended(kF1);
  c.QueueKeys("1406199");
  c.QueueExtended(kLeft);
  c.QueueKeys("90");
  c.QueueExtended(kF1);
  c.QueueKeys("01061990");
  c.QueueExtended(kF5);
  c.QueueKey(kEsc);
  c.QueueKey(kEsc);

  RunMirrored();

  EXPECT_EQ(titles_, 1);
  EXPECT_GT(headers_, 50);
  EXPECT_GT(screens_, 60);
  EXPECT_EQ(c.KeysLeft(), 0U);
}

TEST(CellPicture, TextStandsInTheNearestCellAndGoesWithItsOwnGlyphs) {
  CellPicture cells;
  cells.SetColor(console::kLightGreen);
  cells.DrawText(25, 56, "ab c");  // 25 is nearer to 24 than to 32: column 3
  EXPECT_EQ(cells.ShownAt(3, 7).character, U'a');
  EXPECT_EQ(cells.ShownAt(6, 7).character, U'c');
  cells.SetColor(console::kYellow);
  cells.DrawText(12, 56, "\x1a");  // halfway: the cell to the right
  EXPECT_EQ(cells.ShownAt(2, 7).character, U'\u2192');
  // A blank draws nothing: the cell keeps what it had.
  cells.DrawText(49, 56, " ");
  EXPECT_EQ(cells.ShownAt(6, 7).character, U'c');
  cells.SetColor(console::kLightGreen);
  cells.DrawText(57, 56, "\x16");  // the edit cursor on an empty cell, then over 'c'
  EXPECT_EQ(cells.ShownAt(7, 7).character, U'\u25AC');
  cells.SetColor(console::kBlack);
  cells.DrawText(57, 56, "\x16");
  EXPECT_EQ(cells.ShownAt(7, 7).character, U' ');
  cells.SetColor(console::kLightGreen);
  cells.DrawText(49, 56, "\x16");
  EXPECT_EQ(cells.ShownAt(6, 7).character, U'c');
  EXPECT_TRUE(cells.ShownAt(6, 7).edit_cursor);
  int column = 0;
  int row = 0;
  ASSERT_TRUE(cells.FindEditCursor(column, row));
  EXPECT_EQ(column, 6);
  EXPECT_EQ(row, 7);
  // Drawn again in colour 0, the cursor goes and the character stays.
  cells.SetColor(console::kBlack);
  cells.DrawText(49, 56, "\x16");
  EXPECT_EQ(cells.ShownAt(6, 7).character, U'c');
  EXPECT_FALSE(cells.FindEditCursor(column, row));
  cells.DrawText(25, 56, "ab");
  EXPECT_EQ(cells.ShownAt(3, 7).character, U' ');
  EXPECT_EQ(cells.ShownAt(6, 7).character, U'c');
}

TEST(CellPicture, ReportsOnlyTheCellsThatChanged) {
  CellPicture cells;
  cells.TakeChanged();
  EXPECT_FALSE(cells.AnyChanged());
  cells.SetColor(console::kYellow);
  cells.DrawText(560, 184, "AB");
  cells.SetFill(console::FillPattern::kSolid, console::kBlack);
  cells.FillBar(25, 56, 33, 63);  // one cell and a pixel of the next
  const auto changed = cells.TakeChanged();
  int count = 0;
  for (const bool c : changed) count += c ? 1 : 0;
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(changed[23 * 80 + 70]);
  EXPECT_TRUE(changed[23 * 80 + 71]);
  EXPECT_TRUE(changed[7 * 80 + 3]);
  EXPECT_FALSE(cells.AnyChanged());
}

}  // namespace
}  // namespace diary::testing
