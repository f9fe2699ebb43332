// SPDX-License-Identifier: MIT
// The line editor on a drawn day screen: key sequences and what the line, the `memory_line`, the
// sounds and the screen hold afterwards. The screen after an edit is compared, pixel for pixel,
// with a fresh drawing of the same MonthBook by the day screen, so any stray pixel shows.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "basics/number_conversions.h"
#include "diary_fixture.h"

namespace diary::testing {
namespace {

using console::Tone;

constexpr console::SystemDate kDate{1990, 3, 15, 4};
constexpr int kDay = 15;
constexpr Tone kRefusal{200, 100};
constexpr std::uint8_t kCtrlD = 4;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;

// A key sequence, built as it is typed.
struct Keys {
  std::vector<std::uint8_t> bytes;
  Keys& Type(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  Keys& Key(std::uint8_t byte, int times = 1) {
    bytes.insert(bytes.end(), static_cast<std::size_t>(times), byte);
    return *this;
  }
  Keys& Ext(std::uint8_t scan_code, int times = 1) {
    for (int i = 0; i < times; ++i) bytes.insert(bytes.end(), {0, scan_code});
    return *this;
  }
  Keys& Enter() { return Key(kEnter); }
};

int LineY(int line) {
  return 8 * (line + 6);
}

// Where two screens differ first, or empty when they are alike.
std::string FirstDifference(const console::Surface& a, const console::Surface& b) {
  for (int y = 0; y < console::Surface::kHeight; ++y) {
    for (int x = 0; x < console::Surface::kWidth; ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y)) {
        std::ostringstream out;
        out << "pixel (" << x << ", " << y << ") is " << int{a.Pixel(x, y)} << ", drawn afresh "
            << int{b.Pixel(x, y)};
        return out.str();
      }
    }
  }
  return {};
}

// The first pixel row, other than the edited row at `y`, that differs between the two screens
// outside the status slot (x 549 to 634 of rows 184 to 191); -1 when none does.
int RowChangedOutside(const console::Surface& a, const console::Surface& b, int y) {
  constexpr int kWidth = console::Surface::kWidth;
  auto differs = [&](int row, int from_x, int to_x) {
    const auto first = static_cast<std::ptrdiff_t>(row * kWidth + from_x);
    const auto last = static_cast<std::ptrdiff_t>(row * kWidth + to_x);
    return !std::equal(a.Pixels().begin() + first, a.Pixels().begin() + last,
                       b.Pixels().begin() + first);
  };
  for (int row = 0; row < console::Surface::kHeight; ++row) {
    if (row >= y && row < y + 8) continue;
    const bool status_row = row >= 184 && row <= 191;
    if (status_row ? differs(row, 0, 549) || differs(row, 635, kWidth) : differs(row, 0, kWidth))
      return row;
  }
  return -1;
}

class LineEditorTest : public DiaryTest {
 protected:
  // The day screen of 15 March 1990 with `setup` applied to the book, the line cursor on `line`
  // in `column`, and the insert-mode label when `insert` is on.
  void Open(int line, int column, bool insert = false,
            const std::function<void(storage::MonthBook&)>& setup = {}) {
    StartConsole(kDate);
    if (setup) setup(diary().book);
    DrawDay(diary(), con(), line, column, insert);
  }
  static void DrawDay(Diary& d, console::ScriptedConsole& c, int line, int column, bool insert) {
    c.OpenGraphics();
    c.ClearScreen();
    d.DrawFrame();
    d.DrawDayLines();
    d.screen.column = column;
    d.screen.cursor_x = column == kTextColumn ? 12 : 552;
    d.screen.cursor_y = LineY(line);
    d.MoveLineCursor();  // the first call only places the marker
    if (insert) {
      d.editor.insert_mode.Assign("INSERT");
      c.SetColor(console::kYellow);
      c.DrawText(570, 184, "INSERT");
    }
  }
  // The screen a fresh diary draws for the book, the line cursor and `insert_mode` left by the
  // edit.
  console::Surface Redrawn() {
    console::ScriptedConsole fresh(kDate);
    Diary other(fresh, files_ref(), folder_);
    other.book = diary().book;
    const int line = diary().screen.cursor_y / 8 - 6;
    DrawDay(other, fresh, line, diary().screen.column, diary().editor.InsertOn());
    return fresh.surface();
  }
  void ExpectScreenAsRedrawn() { EXPECT_EQ(FirstDifference(con().surface(), Redrawn()), ""); }

  // Runs one EditLine over `keys`; all of them must be taken and the edit must end.
  void Edit(const Keys& keys) {
    for (std::uint8_t b : keys.bytes) con().QueueKey(b);
    diary().session.command_code = 'Z';
    try {
      diary().EditLine();
    } catch (const console::QuitRequested&) {
      ADD_FAILURE() << "the edit did not end with the keys given";
    }
    EXPECT_EQ(con().KeysLeft(), 0U);
  }

  storage::DiaryLine& Line(int line) { return diary().book.Line(kDay, line); }
  std::string Memory() { return diary().editor.memory_line.str(); }
  int Refusals() { return CountTone(con().Tones(), kRefusal); }
  std::string Shown(int x, int line, int length) {
    return console::BitmapTextAt(con().surface(), x, LineY(line), console::kLightGreen, length);
  }
};

// --- the text field ---

TEST_F(LineEditorTest, TextKeysLeaveTheLineTheMemoryAndTheScreenAlike) {
  const std::string full(62, 'a');
  std::string full_with_z = full;
  full_with_z.insert(5, "Z");
  full_with_z.pop_back();
  struct Case {
    const char* name;
    std::string before;
    bool insert;
    Keys keys;
    std::string after;
    int refusals;
  };
  const std::vector<Case> cases = {
      {"abc typed in insert mode loses its trailing blank", "", true, Keys().Type("abc"), "abc", 0},
      {"overwrite with Right-arrow gaps", "", false, Keys().Type("abc").Ext(kRight, 3).Type("x"),
       "abc   x", 0},
      {"insert in the middle moves the rest right", "MWM", true, Keys().Ext(kRight).Type("#"),
       "M#WM", 0},
      {"overwrite in the middle", "hello", false, Keys().Ext(kRight).Type("EL"), "hELlo", 0},
      {"insert into a full text drops its last character", full, true,
       Keys().Ext(kRight, 5).Type("Z"), full_with_z, 0},
      {"at the right edge of a full text a character is refused", full, false,
       Keys().Ext(kRight, 62).Type("Z"), full, 1},
      {"Right beyond the right edge beeps and stays there", full, false,
       Keys().Ext(kRight, 64).Ext(kLeft).Type("Z"), std::string(61, 'a') + "Z", 2},
      {"Left at the first cell is silent", "abc", false, Keys().Ext(kLeft, 2).Type("X"), "Xbc", 0},
      {"Backspace removes the character left of the cursor", "abcdef", false,
       Keys().Ext(kRight, 3).Key(kBackspace), "abdef", 0},
      {"Backspace at the first position removes the first character", "abc", false,
       Keys().Key(kBackspace), "bc", 0},
      {"Delete removes the character under the cursor", "abcdef", false,
       Keys().Ext(kRight, 2).Ext(kDelete), "abdef", 0},
      {"Delete beyond the end does nothing", "ab", false, Keys().Ext(kRight, 4).Ext(kDelete), "ab",
       0},
      {"Ctrl+D deletes and a second byte 4 does too", "abcd", false, Keys().Key(kCtrlD).Ext(4),
       "cd", 0},
      {"second bytes 8 and 9 act as Backspace and Tab", "abc", false,
       Keys().Ext(kRight, 2).Ext(kBackspace).Ext(kTab).Type("X"), "ac X", 0},
      {"an extended key without a meaning moves left", "abc", false,
       Keys().Ext(kRight, 2).Ext(kUp).Type("X"), "aXc", 0},
      {"Esc and characters outside the set are ignored", "ab", false,
       Keys().Key(kEsc).Key(127).Key(7).Type("c"), "cb", 0},
      // The next one, at the right x, fills the gap with blanks and falls off the full field.
      {"a character at position 62 of a shorter text is added at its end", "ab", false,
       Keys().Ext(kRight, 61).Type("qr"), "abq" + std::string(58, ' '), 1},
      {"Enter at once removes one trailing blank", "two  ", false, Keys(), "two ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(3, kTextColumn, c.insert, [&](auto& book) { book.Line(kDay, 3).text.Assign(c.before); });
    Edit(Keys(c.keys).Enter());
    EXPECT_EQ(Line(3).text, c.after);
    EXPECT_EQ(Memory(), c.after);
    EXPECT_EQ(Refusals(), c.refusals);
    EXPECT_EQ(diary().screen.cursor_y, LineY(4));
    ExpectScreenAsRedrawn();
  }
}

TEST_F(LineEditorTest, TabStopsAtFourSixteenAndFortyEightOfTheTextField) {
  struct Case {
    int from;
    int to;
  };
  for (const Case c : std::vector<Case>{{1, 4}, {3, 4}, {4, 16}, {16, 48}, {47, 48}, {50, 50}}) {
    SCOPED_TRACE(c.from);
    Open(1, kTextColumn);
    // Overwriting at the new place shows where Tab left the cursor.
    Edit(Keys().Ext(kRight, c.from - 1).Key(kTab).Type("X").Enter());
    EXPECT_EQ(Line(1).text, std::string(static_cast<std::size_t>(c.to - 1), ' ') + "X");
    EXPECT_EQ(Shown(25 + 8 * (c.to - 1), 1, 1), "X");
    ExpectScreenAsRedrawn();
  }
}

TEST_F(LineEditorTest, TabOverACharacterKeepsItWhole) {
  Open(2, kTextColumn, false, [](auto& book) { book.Line(kDay, 2).text.Assign("MWMWMW"); });
  Edit(Keys().Key(kTab).Key(kTab).Enter());
  EXPECT_EQ(Shown(25, 2, 6), "MWMWMW");
  ExpectScreenAsRedrawn();
}

TEST_F(LineEditorTest, ATextEndingInBlanksLosesOneAtEachCommit) {
  Open(5, kTextColumn, false, [](auto& book) { book.Line(kDay, 5).text.Assign("end   "); });
  for (const char* expected : {"end  ", "end ", "end", "end"}) {
    diary().screen.cursor_y = LineY(5);
    Edit(Keys().Enter());
    EXPECT_EQ(Line(5).text, expected);
  }
}

TEST_F(LineEditorTest, InsertTogglesAtOnceWithItsLabel) {
  Open(1, kTextColumn, false, [](auto& book) { book.Line(kDay, 1).text.Assign("ac"); });
  std::vector<std::string> labels;
  con().SetBeforeReadKey([&](std::size_t) {
    labels.push_back(console::BitmapTextAt(con().surface(), 570, 184, console::kYellow, 6));
  });
  Edit(Keys().Ext(kRight).Ext(kInsert).Type("b").Ext(kInsert).Type("C").Enter());
  EXPECT_EQ(Line(1).text, "abC");
  // Keys read: 0, 77, 0, 82, b, 0, 82, C, Enter; the label is looked at before each.
  ASSERT_EQ(labels.size(), 9U);
  EXPECT_EQ(labels[3], "      ");
  EXPECT_EQ(labels[4], "INSERT");
  EXPECT_EQ(labels[7], "      ");
  EXPECT_FALSE(diary().editor.InsertOn());
  ExpectScreenAsRedrawn();  // also: the erased label left no pixel in the status slot
}

TEST_F(LineEditorTest, ASecondByteThreeAndCtrlCDoNotToggle) {
  Open(1, kTextColumn);
  Edit(Keys().Key(3).Ext(3).Type("x").Enter());
  EXPECT_FALSE(diary().editor.InsertOn());
  EXPECT_EQ(Line(1).text, "x");
  ExpectScreenAsRedrawn();
}

TEST_F(LineEditorTest, F4EmptiesTheStoredFieldBeforeEnter) {
  for (int column : {kTextColumn, kAmountColumn}) {
    SCOPED_TRACE(column);
    Open(2, column, false, [](auto& book) {
      book.Line(kDay, 2).text.Assign("old text");
      book.Line(kDay, 2).amount.Assign("12");
    });
    storage::DiaryLine at_second_key;
    con().SetBeforeReadKey([&](std::size_t read) {
      if (read == 2) at_second_key = Line(2);
    });
    Edit(Keys().Ext(kF4).Enter());
    EXPECT_EQ(column == kTextColumn ? at_second_key.text.str() : at_second_key.amount.str(), "");
    EXPECT_EQ(column == kTextColumn ? at_second_key.amount.str() : at_second_key.text.str(),
              column == kTextColumn ? "12" : "old text");
    ExpectScreenAsRedrawn();
  }
}

TEST_F(LineEditorTest, F6RecallsTheMemoryLineWhenItFitsTheField) {
  struct Case {
    int column;
    std::string memory;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {kTextColumn, "", ""},
      {kTextColumn, std::string(62, 'm'), std::string(62, 'm')},
      {kTextColumn, std::string(63, 'm'), ""},
      {kAmountColumn, "", ""},
      {kAmountColumn, "-1234.5", "-1234.5"},
      {kAmountColumn, "12345678", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memory);
    Open(1, c.column, false, [](auto& book) {
      book.Line(kDay, 1).text.Assign("text");
      book.Line(kDay, 1).amount.Assign("1");
    });
    diary().editor.memory_line.Assign(c.memory);
    Edit(Keys().Ext(kF6).Enter());
    EXPECT_EQ(c.column == kTextColumn ? Line(1).text.str() : Line(1).amount.str(), c.stored);
    EXPECT_EQ(Memory(), c.stored);
    ExpectScreenAsRedrawn();
  }
}

TEST_F(LineEditorTest, RecalledTextIsTypedOnAfterItsEnd) {
  Open(1, kTextColumn);
  diary().editor.memory_line.Assign("Miete");
  Edit(Keys().Ext(kF6).Type(" Mai").Enter());
  EXPECT_EQ(Line(1).text, "Miete Mai");
  ExpectScreenAsRedrawn();
}

// --- the amount field ---

TEST_F(LineEditorTest, AmountsAreTestedAgainstTheLimitAndShownEndingAtX624) {
  struct Case {
    std::string typed;
    bool accepted;
    std::string stored;  // after an accepted commit
    std::string shown;   // from x 560
    int refusals;
  };
  const std::vector<Case> cases = {
      {"12,5", true, "12.5", "   12.50", 0},
      {"1,2,5", false, "", "", 1},
      {"9999.99", true, "9999.99", " 9999.99", 0},
      // An eighth character is refused: the seven kept are what is tested and stored.
      {"9999.991", true, "9999.99", " 9999.99", 1},
      {"-1234.56", true, "-1234.5", "-1234.50", 1},
      {"10000", false, "", "", 1},
      {"10000.0", false, "", "", 1},
      {" ", true, "", "", 0},
      {"  ", false, "", "", 1},
      {".", true, ".", "    0.00", 0},
      {",", true, ".", "    0.00", 0},
      {"-", false, "", "", 1},
      {"", true, "", "", 0},
      {"  7", true, "  7", "    7.00", 0},
      {"100.005", true, "100.005", "  100.01", 0},  // held in 40 bits just above 100.005
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    Open(4, kAmountColumn, false, [](auto& book) { book.Line(kDay, 4).amount.Assign("55"); });
    // A rejected amount is edited again from an empty field; Enter there commits it empty.
    Keys keys = Keys().Type(c.typed).Enter();
    if (!c.accepted) keys.Enter();
    Edit(keys);
    EXPECT_EQ(Line(4).amount, c.stored);
    EXPECT_EQ(Refusals(), c.refusals);
    EXPECT_EQ(Shown(560, 4, 8), c.shown.empty() ? std::string(8, ' ') : c.shown);
    EXPECT_EQ(diary().screen.cursor_y, LineY(5));
    EXPECT_EQ(diary().screen.column, kAmountColumn);
    ExpectScreenAsRedrawn();
  }
}

TEST_F(LineEditorTest, ARejectedAmountIsInTheMemoryLineForCorrection) {
  Open(4, kAmountColumn, false, [](auto& book) { book.Line(kDay, 4).amount.Assign("55"); });
  std::string memory_after_rejection;
  std::string stored_after_rejection = "unread";
  con().SetBeforeReadKey([&](std::size_t read) {
    if (read == 6) {  // 1 , 2 , 5 Enter: the field waits again
      memory_after_rejection = Memory();
      stored_after_rejection = Line(4).amount.str();
    }
  });
  Edit(Keys().Type("1,2,5").Enter().Ext(kF6).Key(kBackspace, 2).Enter());
  EXPECT_EQ(memory_after_rejection, "1.2,5");
  // Only an accepted amount reaches the MonthBook.
  EXPECT_EQ(stored_after_rejection, "55");
  EXPECT_EQ(Line(4).amount, "1.2");
  EXPECT_EQ(Memory(), "1.2");
  EXPECT_EQ(Refusals(), 1);
  EXPECT_EQ(Shown(560, 4, 8), "    1.20");
  ExpectScreenAsRedrawn();
}

TEST_F(LineEditorTest, ANegativeAmountWiderThanTheFieldKeepsItsSignBesideTheMarker) {
  Open(6, kAmountColumn);
  Edit(Keys().Type("-10000").Enter());
  EXPECT_EQ(Line(6).amount, "-10000");
  EXPECT_EQ(Shown(552, 6, 9), "-10000.00");
  EXPECT_EQ(diary().screen.marker_y, LineY(7));
  ExpectScreenAsRedrawn();
}

TEST_F(LineEditorTest, EditingAnAmountWiderThanTheFieldErasesAllOfIt) {
  // -999999 shows as ten characters from x 544, across the column rule.
  Open(6, kAmountColumn, false, [](auto& book) { book.Line(kDay, 6).amount.Assign("-999999"); });
  ASSERT_EQ(Shown(544, 6, 1), "-");
  Edit(Keys().Type("5").Enter());
  EXPECT_EQ(Shown(544, 6, 10), "      5.00");
  ExpectScreenAsRedrawn();
}

TEST_F(LineEditorTest, TabInTheAmountFieldOnlyGoesToPositionFour) {
  for (const auto& [lefts, stored] :
       std::vector<std::pair<int, std::string>>{{5, "1.294"}, {2, "1.294"}, {0, "1.2349"}}) {
    SCOPED_TRACE(lefts);
    Open(1, kAmountColumn);
    Edit(Keys().Type("1.234").Ext(kLeft, lefts).Key(kTab).Type("9").Enter());
    EXPECT_EQ(Line(1).amount, stored);
    EXPECT_EQ(Refusals(), 0);
    ExpectScreenAsRedrawn();
  }
}

TEST_F(LineEditorTest, AnAmountTypedBeyondItsEndIsShownWhereItIsHeld) {
  Open(1, kAmountColumn);
  std::string while_typing;
  con().SetBeforeReadKey([&](std::size_t read) {
    if (read == 8) while_typing = Shown(560, 1, 2);  // after 1, Right x3, 2
  });
  Edit(Keys().Type("1").Ext(kRight, 3).Type("2").Enter());
  EXPECT_EQ(while_typing, "12");
  EXPECT_EQ(Line(1).amount, "12");
  ExpectScreenAsRedrawn();
}

TEST_F(LineEditorTest, AfterLineFourteenTheCursorGoesBackToLineOne) {
  for (int column : {kTextColumn, kAmountColumn}) {
    Open(14, column);
    Edit(Keys().Type("7").Enter());
    EXPECT_EQ(diary().screen.cursor_y, LineY(1));
    EXPECT_EQ(diary().screen.column, column);
    EXPECT_EQ(diary().screen.marker_y, LineY(1));
    ExpectScreenAsRedrawn();
  }
}

// --- random keys ---

// Any sequence of keys leaves nothing drawn outside the edited row and the status slot while it
// runs, leaves each cell of the field either empty or one whole character (the cursor's cell
// aside), and ends in a screen the day screen would draw for what was stored.
TEST_F(LineEditorTest, RandomKeysNeverDrawOutsideTheRowNorLeaveStrayPixels) {
  std::mt19937 random(20261222);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Characters with many pixels at their edges show a wrongly placed erase.
  const std::string characters =
      "MW_#1,.- 0\xDB\xB1"
      "aZ";
  const std::vector<std::uint8_t> scan_codes = {kDelete, kF4, kF6, kLeft, kRight, kRight, kInsert,
                                                1,       5,   8,   9,     72,     0};

  Open(1, kTextColumn);
  int amounts_kept = 0;
  for (int edit = 0; edit < 300; ++edit) {
    SCOPED_TRACE("edit " + std::to_string(edit));
    const int line = 1 + pick(14);
    const int column = pick(2) == 0 ? kTextColumn : kAmountColumn;
    if (pick(3) == 0) diary().editor.memory_line.Assign(std::string(pick(70), 'w'));
    // Move the line cursor as the command loop would, except away from an amount wider than its
    // field: erasing the marker there takes pixels of the amount, which is not the editor's.
    const auto& marked = Line(diary().screen.cursor_y / 8 - 6);
    const bool wide_under_marker =
        diary().screen.column == kAmountColumn && !marked.amount.empty() &&
        basics::FormatFixed(basics::ParseReal(marked.amount).value, 8, 2, 10).size() > 8;
    if (!wide_under_marker) {
      diary().screen.column = column;
      diary().screen.cursor_x = column == kTextColumn ? 12 : 552;
      diary().screen.cursor_y = LineY(line);
      diary().DrawMarker(diary().screen.cursor_x, diary().screen.cursor_y);
    }
    const int y = diary().screen.cursor_y;
    const int edited_line = y / 8 - 6;
    const int edited_column = diary().screen.column;
    const console::Surface before = con().surface();
    const int key_count = pick(160);
    int keys_given = 0;
    bool committed = false;
    con().SetBeforeReadKey([&](std::size_t) {
      const auto& now = con().surface();
      if (const int changed = RowChangedOutside(before, now, y); changed >= 0) {
        ADD_FAILURE() << "row " << changed << " changed";
        return;
      }
      if (con().KeysLeft() > 0) return;
      if (keys_given < key_count) {
        ++keys_given;
        const int kind = pick(10);
        if (kind < 5) {
          con().QueueKey(static_cast<std::uint8_t>(
              characters[static_cast<std::size_t>(pick(static_cast<int>(characters.size())))]));
        } else if (kind < 9) {
          con().QueueExtended(
              scan_codes[static_cast<std::size_t>(pick(static_cast<int>(scan_codes.size())))]);
        } else {
          const int byte = pick(256);
          con().QueueKey(static_cast<std::uint8_t>(byte == kEnter ? 0 : byte));
        }
        return;
      }
      if (!committed) {
        // Before the commit: every cell of the field but the cursor's reads as one character.
        const int left = edited_column == kTextColumn ? 25 : 560;
        const int cells = edited_column == kTextColumn ? 63 : 8;
        const std::string row = console::BitmapTextAt(now, left, y, console::kLightGreen, cells);
        EXPECT_LE(std::count(row.begin(), row.end(), '\0'), 1) << row;
        committed = true;
      }
      con().QueueKey(kEnter);  // a rejected amount is then committed empty
    });
    diary().session.command_code = 'Z';
    try {
      diary().EditLine();
    } catch (const console::QuitRequested&) {
      ADD_FAILURE() << "the edit did not end";
    }
    con().SetBeforeReadKey({});
    const auto& edited = Line(edited_line);
    EXPECT_EQ(edited_column == kTextColumn ? edited.text.view() : edited.amount.view(),
              diary().editor.memory_line.view());
    EXPECT_LE(diary().editor.memory_line.size(), edited_column == kTextColumn ? 62U : 7U);
    ExpectScreenAsRedrawn();
    if (edited_column == kAmountColumn && !edited.amount.empty()) ++amounts_kept;
    if (HasFailure()) break;
  }
  // The keys reached accepted amounts, and refusals at the edges and of amounts.
  EXPECT_GT(amounts_kept, 10);
  EXPECT_GT(Refusals(), 10);
}

// --- through the whole diary and its YearFile ---

TEST_F(LineEditorTest, AnEditOnLineFourteenOfTheLastDayIsWrittenAndReadBack) {
  MakeYearFile(1990);
  StartConsole({1990, 1, 31, 3});
  Keys keys;
  keys.Ext(kDown, 13).Enter().Type("Ende Januar").Enter();  // now on line 1
  keys.Ext(kRight).Ext(kDown, 13).Enter().Type("12,5").Enter();
  keys.Key(kEsc).Key(kEsc);
  for (std::uint8_t b : keys.bytes) con().QueueKey(b);
  EXPECT_EQ(RunDiary(), 0);

  const auto bytes = FileBytes(1990);
  const auto number = storage::RecordNumber(31, 1, 1990, 14);
  storage::LineRecord record{};
  ASSERT_GE(bytes.size(), static_cast<std::size_t>(number + 1) * storage::kRecordSize);
  std::copy_n(bytes.begin() + number * static_cast<int>(storage::kRecordSize), storage::kRecordSize,
              record.begin());
  EXPECT_EQ(record, storage::FormRecord("Ende Januar", "12.5"));

  // A new run shows the line as stored.
  StartConsole({1990, 1, 31, 3});
  EXPECT_EQ(RunDiary(), 0);
  EXPECT_EQ(TextAt(25, LineY(14), console::kLightGreen, 11), "Ende Januar");
  EXPECT_EQ(TextAt(560, LineY(14), console::kLightGreen, 8), "   12.50");
}

}  // namespace
}  // namespace diary::testing
