// SPDX-License-Identifier: MIT
// The line editor on the day screen of a running diary: key sequences and what the year file, the
// memory line (recalled with F6 on an empty line), the sounds and the screen hold afterwards. The
// screen after an edit is compared, pixel for pixel, with the screen a freshly started diary draws
// for the same year file, so any stray pixel shows.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "diary_fixture.h"
#include "key_script.h"

namespace diary::testing {
namespace {

using console::Tone;

constexpr console::SystemDate kDate{1990, 3, 15, 4};
constexpr int kDay = 15;
constexpr int kMonth = 3;
constexpr int kYear = 1990;
constexpr Tone kRefusal{200, 100};
constexpr std::uint8_t kCtrlD = 4;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr char kCursorGlyph = 22;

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

// How the text field's 63 cells read right after F6 recalled `memory`: the memory, then the
// cursor glyph.
std::string MemoryRow(const std::string& memory) {
  std::string row = memory + kCursorGlyph;
  row.resize(63, ' ');
  return row;
}

std::string InsertLabel(const console::Surface& s) {
  return console::BitmapTextAt(s, 570, 184, console::kYellow, 6);
}

class LineEditorTest : public DiaryTest {
 protected:
  explicit LineEditorTest(const std::filesystem::path& base = test_support::DefaultTemporaryBase())
      : DiaryTest(base) {}

  // The year file of 1990 as the generator makes it, with `lines` of 15 March put in.
  struct PutDown {
    int line;
    std::string text;
    std::string amount;
  };
  void Day(const std::vector<PutDown>& lines = {}) {
    MakeYearFile(kYear);
    for (const auto& l : lines) PutLine(kDay, kMonth, kYear, l.line, l.text, l.amount);
  }

  // `look` runs when the diary is about to read the key after `mark` keys.
  void Look(std::size_t mark, std::function<void()> look) { looks_.emplace(mark, std::move(look)); }
  // The screen as it stands after `mark` keys, for Shot after the run.
  void Keep(std::size_t mark) {
    Look(mark, [this, mark] { shots_.insert_or_assign(mark, con().surface()); });
  }
  const console::Surface& Shot(std::size_t mark) {
    static const console::Surface kNone;
    const auto found = shots_.find(mark);
    if (found == shots_.end()) {
      ADD_FAILURE() << "no screen after key " << mark;
      return kNone;
    }
    return found->second;
  }
  // The cells of line `line` from x, after `mark` keys.
  void Cells(std::size_t mark, int x, int line, int cells) {
    Look(mark, [=, this] {
      texts_[mark] =
          console::BitmapTextAt(con().surface(), x, LineY(line), console::kLightGreen, cells);
    });
  }
  std::string CellsAt(std::size_t mark) { return texts_.count(mark) ? texts_[mark] : "<unread>"; }

  // Edits the empty line under the line cursor (in the text column) to show the memory line:
  // F6 recalls it, F4 leaves the line empty again. Returns the mark of the row read.
  std::size_t PeekMemory(KeyScript& keys) {
    EXPECT_EQ(keys.column(), kTextColumn);
    const int line = keys.line();
    keys.Edit().Ext(kF6);
    const std::size_t mark = keys.Mark();
    Cells(mark, 25, line, 63);
    keys.Ext(kF4).Take();
    return mark;
  }

  // A diary on 15 March 1990 over the year file as it stands runs the keys; all of them are read.
  void Run(const KeyScript& keys) {
    StartConsole(kDate);
    keys.QueueOn(con());
    con().SetBeforeReadKey([this](std::size_t read) {
      const auto [first, last] = looks_.equal_range(read);
      for (auto it = first; it != last; ++it) it->second();
    });
    EXPECT_EQ(RunDiary(), 0);
    EXPECT_EQ(con().KeysLeft(), 0U);
    looks_.clear();
  }

  // What the year file holds for line `line` of the day after the run.
  storage::RecordContents Stored(int line) {
    const auto bytes = RecordOf(FileBytes(kYear), storage::RecordNumber(kDay, kMonth, kYear, line));
    storage::LineRecord record{};
    if (bytes.size() == record.size()) {
      std::copy(bytes.begin(), bytes.end(), record.begin());
    } else {
      ADD_FAILURE() << "no record of line " << line;
    }
    return storage::SplitRecord(record);
  }

  // The marker stands at `place` only, and the screen is the one a fresh diary draws for the year
  // file with the line cursor there and insert mode as given.
  void ExpectDayScreen(const console::Surface& shown, CursorPlace place, bool insert) {
    EXPECT_EQ(MarkersOn(shown), std::vector<CursorPlace>{place});
    EXPECT_EQ(FirstDifference(shown, FreshDayScreen(files_ref(), root_, kDate, FileBytes(kYear),
                                                    place, insert)),
              "");
  }

  int Refusals() { return CountTone(con().Tones(), kRefusal); }
  static std::string Shown(const console::Surface& s, int x, int line, int length) {
    return console::BitmapTextAt(s, x, LineY(line), console::kLightGreen, length);
  }

  std::multimap<std::size_t, std::function<void()>> looks_;
  std::map<std::size_t, console::Surface> shots_;
  std::map<std::size_t, std::string> texts_;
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
    KeyScript keys;
    std::string after;
    int refusals;
  };
  const std::vector<Case> cases = {
      {"abc typed in insert mode loses its trailing blank", "", true, KeyScript().Type("abc"),
       "abc", 0},
      {"overwrite with Right-arrow gaps", "", false,
       KeyScript().Type("abc").Ext(kRight, 3).Type("x"), "abc   x", 0},
      {"insert in the middle moves the rest right", "MWM", true, KeyScript().Ext(kRight).Type("#"),
       "M#WM", 0},
      {"overwrite in the middle", "hello", false, KeyScript().Ext(kRight).Type("EL"), "hELlo", 0},
      {"insert into a full text drops its last character", full, true,
       KeyScript().Ext(kRight, 5).Type("Z"), full_with_z, 0},
      {"at the right edge of a full text a character is refused", full, false,
       KeyScript().Ext(kRight, 62).Type("Z"), full, 1},
      {"Right beyond the right edge beeps and stays there", full, false,
       KeyScript().Ext(kRight, 64).Ext(kLeft).Type("Z"), std::string(61, 'a') + "Z", 2},
      {"Left at the first cell is silent", "abc", false, KeyScript().Ext(kLeft, 2).Type("X"), "Xbc",
       0},
      {"Backspace removes the character left of the cursor", "abcdef", false,
       KeyScript().Ext(kRight, 3).Key(kBackspace), "abdef", 0},
      {"Backspace at the first position removes the first character", "abc", false,
       KeyScript().Key(kBackspace), "bc", 0},
      {"Delete removes the character under the cursor", "abcdef", false,
       KeyScript().Ext(kRight, 2).Ext(kDelete), "abdef", 0},
      {"Delete beyond the end does nothing", "ab", false, KeyScript().Ext(kRight, 4).Ext(kDelete),
       "ab", 0},
      {"Ctrl+D deletes and a second byte 4 does too", "abcd", false, KeyScript().Key(kCtrlD).Ext(4),
       "cd", 0},
      {"second bytes 8 and 9 act as Backspace and Tab", "abc", false,
       KeyScript().Ext(kRight, 2).Ext(kBackspace).Ext(kTab).Type("X"), "ac X", 0},
      {"an extended key without a meaning moves left", "abc", false,
       KeyScript().Ext(kRight, 2).Ext(kUp).Type("X"), "aXc", 0},
      {"Esc and characters outside the set are ignored", "ab", false,
       KeyScript().Key(kEsc).Key(127).Key(7).Type("c"), "cb", 0},
      // The next one, at the right x, fills the gap with blanks and falls off the full field.
      {"a character at position 62 of a shorter text is added at its end", "ab", false,
       KeyScript().Ext(kRight, 61).Type("qr"), "abq" + std::string(58, ' '), 1},
      {"Enter at once removes one trailing blank", "two  ", false, KeyScript(), "two ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Day({{3, c.before, ""}});
    KeyScript keys;
    if (c.insert) keys.Ext(kInsert);
    keys.To(3, kTextColumn).Edit().Then(c.keys).Take();
    const std::size_t edited = keys.Mark();
    const bool insert = keys.insert();
    Keep(edited);
    const std::size_t memory = PeekMemory(keys);  // on line 4, empty
    Run(keys);
    EXPECT_EQ(Stored(3).text, c.after);
    EXPECT_EQ(CellsAt(memory), MemoryRow(c.after));
    EXPECT_EQ(Refusals(), c.refusals);
    ExpectDayScreen(Shot(edited), {4, kTextColumn}, insert);
  }
}

TEST_F(LineEditorTest, TabStopsAtFourSixteenAndFortyEightOfTheTextField) {
  struct Case {
    int from;
    int to;
  };
  for (const Case c : std::vector<Case>{{1, 4}, {3, 4}, {4, 16}, {16, 48}, {47, 48}, {50, 50}}) {
    SCOPED_TRACE(c.from);
    Day();
    // Overwriting at the new place shows where Tab left the cursor.
    Run(KeyScript().Edit().Ext(kRight, c.from - 1).Key(kTab).Type("X").Take());
    EXPECT_EQ(Stored(1).text, std::string(static_cast<std::size_t>(c.to - 1), ' ') + "X");
    EXPECT_EQ(Shown(screen(), 25 + 8 * (c.to - 1), 1, 1), "X");
    ExpectDayScreen(screen(), {2, kTextColumn}, false);
  }
}

TEST_F(LineEditorTest, TabOverACharacterKeepsItWhole) {
  Day({{2, "MWMWMW", ""}});
  Run(KeyScript().To(2, kTextColumn).Edit().Key(kTab).Key(kTab).Take());
  EXPECT_EQ(Shown(screen(), 25, 2, 6), "MWMWMW");
  ExpectDayScreen(screen(), {3, kTextColumn}, false);
}

TEST_F(LineEditorTest, ATextEndingInBlanksLosesOneAtEachCommit) {
  Day({{5, "end   ", ""}});
  // Each run takes the line once, unchanged, and writes it back at its end.
  for (const char* expected : {"end  ", "end ", "end", "end"}) {
    Run(KeyScript().To(5, kTextColumn).Edit().Take());
    EXPECT_EQ(Stored(5).text, expected);
  }
}

TEST_F(LineEditorTest, InsertTogglesAtOnceWithItsLabel) {
  Day({{1, "ac", ""}});
  const KeyScript keys =
      KeyScript().Edit().Ext(kRight).Ext(kInsert).Type("b").Ext(kInsert).Type("C").Take();
  // The label is looked at before each key of the edit: 0, 77, 0, 82, b, 0, 82, C, Enter.
  std::vector<std::string> labels;
  for (std::size_t read = 1; read < keys.Mark(); ++read)
    Look(read, [&] { labels.push_back(InsertLabel(con().surface())); });
  Run(keys);
  EXPECT_EQ(Stored(1).text, "abC");
  ASSERT_EQ(labels.size(), 9U);
  EXPECT_EQ(labels[3], "      ");
  EXPECT_EQ(labels[4], "INSERT");
  EXPECT_EQ(labels[7], "      ");
  EXPECT_EQ(InsertLabel(screen()), "      ");
  ExpectDayScreen(screen(), {2, kTextColumn}, false);  // also: the erased label left no pixel
}

TEST_F(LineEditorTest, ASecondByteThreeAndCtrlCDoNotToggle) {
  Day();
  Run(KeyScript().Edit().Key(3).Ext(3).Type("x").Take());
  EXPECT_EQ(InsertLabel(screen()), "      ");
  EXPECT_EQ(Stored(1).text, "x");
  ExpectDayScreen(screen(), {2, kTextColumn}, false);
}

TEST_F(LineEditorTest, F4EmptiesTheStoredFieldBeforeEnter) {
  for (int column : {kTextColumn, kAmountColumn}) {
    SCOPED_TRACE(column);
    Day({{2, "old text", "12"}});
    KeyScript keys;
    keys.To(2, column).Edit().Ext(kF4);
    // Before Enter the line is in the month held only: nothing on the screen or on disk shows
    // what it holds then.
    storage::DiaryLine before_enter;
    Look(keys.Mark(), [&] { before_enter = diary().Held().Line(kDay, 2); });
    keys.Take();
    Run(keys);
    const bool text = column == kTextColumn;
    EXPECT_EQ(text ? before_enter.text.str() : before_enter.amount.str(), "");
    EXPECT_EQ(text ? before_enter.amount.str() : before_enter.text.str(), text ? "12" : "old text");
    EXPECT_EQ(Stored(2).text, text ? "" : "old text");
    EXPECT_EQ(Stored(2).amount, text ? "12" : "");
    ExpectDayScreen(screen(), {3, column}, false);
  }
}

TEST_F(LineEditorTest, F6RecallsTheMemoryLineWhenItFitsTheField) {
  struct Case {
    int column;
    std::string memory;  // typed into the text of line 10 before; none: the memory of the start
    std::string stored;
  };
  const std::vector<Case> cases = {
      {kTextColumn, "", ""},
      {kTextColumn, std::string(62, 'm'), std::string(62, 'm')},
      // A memory line is what a field committed, never longer than 62 characters: the 63rd
      // character typed is refused, and the 62 kept are recalled whole.
      {kTextColumn, std::string(63, 'm'), std::string(62, 'm')},
      {kAmountColumn, "", ""},
      {kAmountColumn, "-1234.5", "-1234.5"},
      {kAmountColumn, "12345678", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memory);
    Day({{1, "text", "1"}});
    KeyScript keys;
    if (!c.memory.empty()) keys.To(10, kTextColumn).Edit().Type(c.memory).Take();
    keys.To(1, c.column).Edit().Ext(kF6).Take();
    const std::size_t edited = keys.Mark();
    Keep(edited);
    keys.To(2, kTextColumn);
    const std::size_t memory = PeekMemory(keys);
    Run(keys);
    EXPECT_EQ(c.column == kTextColumn ? Stored(1).text.str() : Stored(1).amount.str(), c.stored);
    EXPECT_EQ(CellsAt(memory), MemoryRow(c.stored));
    ExpectDayScreen(Shot(edited), {2, c.column}, false);
  }
}

TEST_F(LineEditorTest, RecalledTextIsTypedOnAfterItsEnd) {
  Day();
  Run(KeyScript()
          .To(10, kTextColumn)
          .Edit()
          .Type("Miete")
          .Take()
          .To(1, kTextColumn)
          .Edit()
          .Ext(kF6)
          .Type(" Mai")
          .Take());
  EXPECT_EQ(Stored(1).text, "Miete Mai");
  ExpectDayScreen(screen(), {2, kTextColumn}, false);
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
    Day({{4, "", "55"}});
    // A rejected amount is edited again from an empty field; Enter there commits it empty.
    KeyScript keys;
    keys.To(4, kAmountColumn).Edit().Type(c.typed);
    if (!c.accepted) keys.Key(kEnter);
    keys.Take();
    Run(keys);
    EXPECT_EQ(Stored(4).amount, c.stored);
    EXPECT_EQ(Refusals(), c.refusals);
    EXPECT_EQ(Shown(screen(), 560, 4, 8), c.shown.empty() ? std::string(8, ' ') : c.shown);
    ExpectDayScreen(screen(), {5, kAmountColumn}, false);
  }
}

TEST_F(LineEditorTest, ARejectedAmountIsInTheMemoryLineForCorrection) {
  Day({{4, "", "55"}});
  KeyScript keys;
  keys.To(4, kAmountColumn).Edit().Type("1,2,5").Key(kEnter);  // the field waits again
  // The line as held while the field waits: the amount area is blank, the disk has the old one.
  std::string stored_after_rejection = "unread";
  Look(keys.Mark(), [&] { stored_after_rejection = diary().Held().Line(kDay, 4).amount.str(); });
  keys.Ext(kF6);
  const std::size_t recalled = keys.Mark();
  Cells(recalled, 560, 4, 8);
  keys.Key(kBackspace, 2).Take();
  const std::size_t edited = keys.Mark();
  Keep(edited);
  keys.To(5, kTextColumn);
  const std::size_t memory = PeekMemory(keys);
  Run(keys);
  EXPECT_EQ(CellsAt(recalled), std::string("1.2,5") + kCursorGlyph + "  ");
  // Only an accepted amount reaches the month held.
  EXPECT_EQ(stored_after_rejection, "55");
  EXPECT_EQ(Stored(4).amount, "1.2");
  EXPECT_EQ(CellsAt(memory), MemoryRow("1.2"));
  EXPECT_EQ(Refusals(), 1);
  EXPECT_EQ(Shown(Shot(edited), 560, 4, 8), "    1.20");
  ExpectDayScreen(Shot(edited), {5, kAmountColumn}, false);
}

TEST_F(LineEditorTest, ANegativeAmountWiderThanTheFieldKeepsItsSignBesideTheMarker) {
  Day();
  Run(KeyScript().To(6, kAmountColumn).Edit().Type("-10000").Take());
  EXPECT_EQ(Stored(6).amount, "-10000");
  EXPECT_EQ(Shown(screen(), 552, 6, 9), "-10000.00");
  ExpectDayScreen(screen(), {7, kAmountColumn}, false);
}

TEST_F(LineEditorTest, EditingAnAmountWiderThanTheFieldErasesAllOfIt) {
  // -999999 shows as ten characters from x 544, across the column rule.
  Day({{6, "", "-999999"}});
  KeyScript keys;
  keys.To(6, kAmountColumn);
  std::string sign_before = "unread";
  Look(keys.Mark(), [&] { sign_before = Shown(con().surface(), 544, 6, 1); });
  keys.Edit().Type("5").Take();
  Run(keys);
  ASSERT_EQ(sign_before, "-");
  EXPECT_EQ(Shown(screen(), 544, 6, 10), "      5.00");
  ExpectDayScreen(screen(), {7, kAmountColumn}, false);
}

TEST_F(LineEditorTest, TabInTheAmountFieldOnlyGoesToPositionFour) {
  for (const auto& [lefts, stored] :
       std::vector<std::pair<int, std::string>>{{5, "1.294"}, {2, "1.294"}, {0, "1.2349"}}) {
    SCOPED_TRACE(lefts);
    Day();
    Run(KeyScript()
            .To(1, kAmountColumn)
            .Edit()
            .Type("1.234")
            .Ext(kLeft, lefts)
            .Key(kTab)
            .Type("9")
            .Take());
    EXPECT_EQ(Stored(1).amount, stored);
    EXPECT_EQ(Refusals(), 0);
    ExpectDayScreen(screen(), {2, kAmountColumn}, false);
  }
}

TEST_F(LineEditorTest, AnAmountTypedBeyondItsEndIsShownWhereItIsHeld) {
  Day();
  KeyScript keys;
  keys.To(1, kAmountColumn).Edit().Type("1").Ext(kRight, 3).Type("2");
  const std::size_t typed = keys.Mark();
  Cells(typed, 560, 1, 2);
  keys.Take();
  Run(keys);
  EXPECT_EQ(CellsAt(typed), "12");
  EXPECT_EQ(Stored(1).amount, "12");
  ExpectDayScreen(screen(), {2, kAmountColumn}, false);
}

TEST_F(LineEditorTest, AfterLineFourteenTheCursorGoesBackToLineOne) {
  for (int column : {kTextColumn, kAmountColumn}) {
    SCOPED_TRACE(column);
    Day();
    Run(KeyScript().To(14, column).Edit().Type("7").Take());
    const auto stored = Stored(14);
    EXPECT_EQ(column == kTextColumn ? stored.text.str() : stored.amount.str(), "7");
    ExpectDayScreen(screen(), {1, column}, false);
  }
}

// --- random keys ---

// Any sequence of keys leaves nothing drawn outside the edited row and the status slot while it
// runs, leaves each cell of the field either empty or one whole character (the cursor's cell
// aside), and ends in a screen a fresh diary draws for what was taken; the memory line is then
// what the field took. Line 14 shows the memory line after each edit (F6 there, and Enter takes
// it) and sets a memory line of w's before some.
class LineEditorRandomTest : public LineEditorTest {
 protected:
  // Some 300 diaries are started for the screens to compare with, each writing its month.
  LineEditorRandomTest() : LineEditorTest(test_support::MemoryTemporaryBase()) {}

  // The year file with the lines of the working day as the diary holds them now.
  Bytes YearFileHeld() {
    Bytes file;
    const auto empty = storage::EmptyRecord();
    for (int i = 0; i < storage::GeneratedRecordCount(kYear); ++i)
      file.insert(file.end(), empty.begin(), empty.end());
    for (int line = 1; line <= 14; ++line) {
      const auto& held = diary().Held().Line(kDay, line);
      const auto record = storage::FormRecord(held.text, held.amount);
      std::copy(record.begin(), record.end(),
                file.begin() +
                    static_cast<std::ptrdiff_t>(storage::RecordNumber(kDay, kMonth, kYear, line) *
                                                static_cast<int>(storage::kRecordSize)));
    }
    return file;
  }
  // What a fresh diary shows for the lines held. A 62-character text with a 7-character amount
  // loses its last character in the record; the day screen would draw it, and so does this.
  console::Surface FreshForHeld(CursorPlace place, bool insert) {
    console::Surface fresh =
        FreshDayScreen(files_ref(), root_, kDate, YearFileHeld(), place, insert);
    for (int line = 1; line <= 14; ++line) {
      const auto& held = diary().Held().Line(kDay, line);
      if (held.text.size() + 1 + held.amount.size() <= storage::kRecordSize - 1) continue;
      fresh.SetTextStyle(console::Font::kBitmap, console::TextDirection::kHorizontal, 0);
      fresh.SetColor(console::kLightGreen);
      fresh.DrawText(25 + 8 * 61, LineY(line), held.text.view().substr(61));
    }
    return fresh;
  }
  // How `text` reads from the text field's 63 cells when it stands there with the cursor after
  // it (bytes whose glyphs look alike read as one of them).
  static std::string RecalledRow(std::string_view text) {
    console::Surface s;
    s.SetTextStyle(console::Font::kBitmap, console::TextDirection::kHorizontal, 0);
    s.SetColor(console::kLightGreen);
    s.DrawText(25, 56, std::string(text) + kCursorGlyph);
    return console::BitmapTextAt(s, 25, 56, console::kLightGreen, 63);
  }
};

TEST_F(LineEditorRandomTest, RandomKeysNeverDrawOutsideTheRowNorLeaveStrayPixels) {
  std::mt19937 random(20261222);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Characters with many pixels at their edges show a wrongly placed erase.
  const std::string characters =
      "MW_#1,.- 0\xDB\xB1"
      "aZ";
  const std::vector<std::uint8_t> scan_codes = {kDelete, kF4, kF6, kLeft, kRight, kRight, kInsert,
                                                1,       5,   8,   9,     72,     0};
  constexpr int kEdits = 300;

  enum class Phase { kMove, kStart, kKeys, kCommit, kMemory };
  Phase phase = Phase::kMove;
  int edit = 0;
  CursorPlace at{1, kTextColumn};  // where the line cursor stands
  CursorPlace edited{};
  console::Surface before;
  int key_count = 0;
  int keys_given = 0;
  int enters = 0;
  storage::DiaryLine taken;
  int amounts_kept = 0;
  bool stop = false;

  Day();
  StartConsole(kDate);
  auto queue = [&](const KeyScript& keys) { keys.QueueOn(con()); };
  con().SetBeforeReadKey([&](std::size_t) {
    if (stop) return;  // the keys run out: the diary ends
    const auto& now = con().surface();
    if (phase == Phase::kCommit && MarkersOn(now) == std::vector<CursorPlace>{at}) {
      // The edit is over: the line cursor went down a line.
      SCOPED_TRACE("edit " + std::to_string(edit));
      taken = diary().Held().Line(kDay, edited.line);
      const bool insert = InsertLabel(now) == "INSERT";
      EXPECT_EQ(FirstDifference(now, FreshForHeld(at, insert)), "");
      if (edited.column == kAmountColumn && !taken.amount.empty()) ++amounts_kept;
      KeyScript keys(at.line, at.column);
      keys.To(14, kTextColumn).Edit().Ext(kF6);
      queue(keys);
      phase = Phase::kMemory;
      return;
    }
    if (phase == Phase::kKeys || phase == Phase::kCommit) {
      if (const int changed = RowChangedOutside(before, now, LineY(edited.line)); changed >= 0) {
        ADD_FAILURE() << "edit " << edit << ": row " << changed << " changed";
        stop = true;
        return;
      }
    }
    if (con().KeysLeft() > 0) return;
    switch (phase) {
      case Phase::kMemory: {
        // F6 on line 14 shows the memory line; Enter takes it there.
        SCOPED_TRACE("edit " + std::to_string(edit));
        const std::string_view field =
            edited.column == kTextColumn ? taken.text.view() : taken.amount.view();
        EXPECT_LE(field.size(), edited.column == kTextColumn ? 62U : 7U);
        EXPECT_EQ(console::BitmapTextAt(now, 25, LineY(14), console::kLightGreen, 63),
                  RecalledRow(field));
        con().QueueKey(kEnter);
        at = {1, kTextColumn};
        if (HasFailure() || ++edit == kEdits) {
          stop = true;
          return;
        }
        phase = Phase::kMove;
        return;
      }
      case Phase::kMove: {
        edited = {1 + pick(13), pick(2) == 0 ? kTextColumn : kAmountColumn};
        KeyScript keys(at.line, at.column);
        if (pick(3) == 0)
          keys.To(14, kTextColumn)
              .Edit()
              .Ext(kF4)
              .Type(std::string(static_cast<std::size_t>(pick(70)), 'w'))
              .Take();
        keys.To(edited.line, edited.column);
        at = edited;
        queue(keys);
        phase = Phase::kStart;
        if (con().KeysLeft() > 0) return;
        [[fallthrough]];
      }
      case Phase::kStart:
        before = now;
        key_count = pick(160);
        keys_given = 0;
        con().QueueKey(kEnter);
        phase = Phase::kKeys;
        return;
      case Phase::kKeys:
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
        {
          // Before the commit: every cell of the field but the cursor's reads as one character.
          const int left = edited.column == kTextColumn ? 25 : 560;
          const int cells = edited.column == kTextColumn ? 63 : 8;
          const std::string row =
              console::BitmapTextAt(now, left, LineY(edited.line), console::kLightGreen, cells);
          EXPECT_LE(std::count(row.begin(), row.end(), '\0'), 1) << "edit " << edit << ": " << row;
        }
        at = {edited.line == 14 ? 1 : edited.line + 1, edited.column};
        enters = 0;
        phase = Phase::kCommit;
        [[fallthrough]];
      case Phase::kCommit:
        // A rejected amount, or an Enter taken as the second byte of an extended key, leaves the
        // field waiting: Enter again.
        if (++enters > 3) {
          ADD_FAILURE() << "edit " << edit << " did not end";
          stop = true;
          return;
        }
        con().QueueKey(kEnter);
        return;
    }
  });
  EXPECT_EQ(RunDiary(), 0);
  EXPECT_EQ(edit, kEdits);
  // The keys reached accepted amounts, and refusals at the edges and of amounts.
  EXPECT_GT(amounts_kept, 10);
  EXPECT_GT(Refusals(), 10);
  // What was held is what the year file got at the end.
  const auto file = FileBytes(kYear);
  for (int line = 1; line <= 14; ++line) {
    const auto& held = diary().Held().Line(kDay, line);
    const auto record = storage::FormRecord(held.text, held.amount);
    EXPECT_EQ(RecordOf(file, storage::RecordNumber(kDay, kMonth, kYear, line)),
              Bytes(record.begin(), record.end()))
        << "line " << line;
  }
}

// --- through the whole diary and its YearFile ---

TEST_F(LineEditorTest, AnEditOnLineFourteenOfTheLastDayIsWrittenAndReadBack) {
  MakeYearFile(1990);
  StartConsole({1990, 1, 31, 3});
  KeyScript keys;
  keys.Ext(kDown, 13).Edit().Type("Ende Januar").Take();  // now on line 1
  keys.Ext(kRight).Ext(kDown, 13).Edit().Type("12,5").Take();
  keys.Key(kEsc).Key(kEsc);
  keys.QueueOn(con());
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
