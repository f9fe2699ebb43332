// SPDX-License-Identifier: MIT
// The line editor against a plain model of its buffer rules: the position p, the buffer, the
// right edge and the commit, with no drawing. The model keeps p where the typing rule puts it
// (one cell on from where it stood), also when a character typed beyond the buffer's end was added
// at the end; every key sequence must store what the model stores, and the row must show the
// model's buffer with the cursor at p.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "basics/number_conversions.h"
#include "diary_fixture.h"

namespace diary::testing {
namespace {

constexpr console::SystemDate kDate{1990, 3, 15, 4};
constexpr int kDay = 15;
constexpr int kLine = 3;
constexpr int kY = 8 * (kLine + 6);
constexpr console::Tone kRefusal{200, 100};
constexpr std::uint8_t kBackspaceKey = 8;
constexpr std::uint8_t kTabKey = 9;
constexpr char kCursorGlyph = 22;

enum class Act { kType, kLeft, kRight, kBackspace, kDelete, kTab, kClear, kRecall, kInsert };
struct Key {
  Act act;
  char c = 0;  // the character typed
};

// The buffer rules of one field, nothing drawn. Positions are 1-based like p.
struct FieldModel {
  bool text;
  bool insert;
  std::string memory;
  std::string buffer;
  std::size_t p = 1;
  int refusals = 0;

  std::size_t MaxLength() const { return text ? 62 : 7; }
  // The position of the right x: the cell after the last character of a full field.
  std::size_t RightPosition() const { return MaxLength() + 1; }

  void Press(const Key& key) {
    switch (key.act) {
      case Act::kType:
        Type(key.c);
        break;
      case Act::kLeft:
        if (p > 1) --p;
        break;
      case Act::kRight:
        ++p;
        break;
      case Act::kBackspace:
        if (p > 1) --p;
        if (p <= buffer.size()) buffer.erase(p - 1, 1);
        break;
      case Act::kDelete:
        if (p <= buffer.size()) buffer.erase(p - 1, 1);
        break;
      case Act::kTab:
        // Only the stops that lie inside the field: 4, 16 and 48 of a text, 4 of an amount.
        for (std::size_t stop :
             text ? std::vector<std::size_t>{4, 16, 48} : std::vector<std::size_t>{4}) {
          if (p < stop) {
            p = stop;
            break;
          }
        }
        break;
      case Act::kClear:
        buffer.clear();
        p = 1;
        break;
      case Act::kRecall:
        if (memory.empty() || memory.size() > MaxLength()) {
          buffer.clear();
          p = 1;
        } else {
          buffer = memory;
          p = memory.size() + 1;
        }
        break;
      case Act::kInsert:
        insert = !insert;
        break;
    }
    if (p > RightPosition()) {  // the right-edge rule
      ++refusals;
      p = RightPosition();
    }
  }

  void Type(char c) {
    if (text) {
      while (buffer.size() < p && p != 62) buffer += ' ';
    }
    const std::size_t before = std::min(p - 1, buffer.size());
    const std::size_t after = insert ? before : std::min(p, buffer.size());
    buffer = buffer.substr(0, before) + c + buffer.substr(after);
    if (buffer.size() > MaxLength()) buffer.resize(MaxLength());
    ++p;
  }

  // Enter: one trailing blank goes, an amount's first comma becomes a full stop.
  std::string Committed() const {
    std::string out = buffer.substr(0, 62);
    if (!out.empty() && out.back() == ' ') out.pop_back();
    if (!text) {
      if (const auto comma = out.find(','); comma != std::string::npos) out[comma] = '.';
    }
    return out;
  }
  bool Rejected() const {
    const std::string out = Committed();
    if (text || out.empty()) return false;
    const auto parsed = basics::ParseReal(out);
    return parsed.error_position != 0 || parsed.value > basics::ParseReal("9999.99").value;
  }

  // The field's cells as the row shows them: the buffer, with the cursor glyph on p when p
  // stands beyond the end (over a character the two would not read as one glyph).
  std::string Row() const {
    std::string row = buffer;
    row.resize(RightPosition(), ' ');
    if (p > buffer.size()) row[p - 1] = kCursorGlyph;
    return row;
  }
};

std::vector<std::uint8_t> Bytes(const Key& key) {
  switch (key.act) {
    case Act::kType:
      return {static_cast<std::uint8_t>(key.c)};
    case Act::kLeft:
      return {0, kLeft};
    case Act::kRight:
      return {0, kRight};
    case Act::kBackspace:
      return {kBackspaceKey};
    case Act::kDelete:
      return {0, kDelete};
    case Act::kTab:
      return {kTabKey};
    case Act::kClear:
      return {0, kF4};
    case Act::kRecall:
      return {0, kF6};
    case Act::kInsert:
      return {0, kInsert};
  }
  return {};
}

Key T(char c) {
  return {Act::kType, c};
}
const Key kL{Act::kLeft};
const Key kR{Act::kRight};
const Key kBs{Act::kBackspace};

class LineEditorBufferTest : public DiaryTest {
 protected:
  void SetUp() override {
    DiaryTest::SetUp();
    StartConsole(kDate);
    con().OpenGraphics();
    con().ClearScreen();
    diary().DrawFrame();
    diary().DrawDayLines();
    diary().MoveLineCursor();  // places the marker
  }

  struct Outcome {
    std::string committed;  // what the first Enter committed (the `memory_line` then)
    std::string stored;     // the line's field after the edit
    std::string row;        // the field's cells just before the first Enter
    int refusals;
  };

  // One edit of line 3 over `keys` and Enter (and one more Enter for a rejected amount).
  Outcome Edit(bool text, bool insert, const std::string& memory, const std::string& before,
               const std::vector<Key>& keys, bool rejected) {
    auto& line = diary().book.Line(kDay, kLine);
    line.text.Assign(text ? before : "");
    line.amount.Clear();
    // The row as the day screen shows that line, whatever the edit before left there.
    con().SetFill(console::FillPattern::kSolid, console::kBlack);
    con().FillBar(20, kY, 630, kY + 7);
    con().SetColor(console::kLightGreen);
    con().DrawText(25, kY, line.text);
    diary().editor.insert_mode.Assign(insert ? "INSERT" : "");
    diary().editor.memory_line.Assign(memory);
    diary().screen.column = text ? kTextColumn : kAmountColumn;
    diary().screen.cursor_y = kY;
    std::size_t first_pass = 1;  // the keys up to and including the first Enter
    for (const Key& key : keys) {
      for (std::uint8_t b : Bytes(key)) con().QueueKey(b);
      first_pass += Bytes(key).size();
    }
    con().QueueKey(kEnter);
    if (rejected) con().QueueKey(kEnter);
    Outcome out;
    std::optional<std::string> committed_before_retry;
    const int left = text ? 25 : 560;
    const int cells = text ? 63 : 8;
    std::optional<std::size_t> keys_before;  // the console counts the keys of the whole run
    con().SetBeforeReadKey([&](std::size_t keys_read) {
      if (!keys_before) keys_before = keys_read;
      const std::size_t read = keys_read - *keys_before;
      if (read == first_pass - 1)
        out.row = console::BitmapTextAt(con().surface(), left, kY, console::kLightGreen, cells);
      if (read == first_pass) committed_before_retry = diary().editor.memory_line.str();
    });
    const int refusals_before = CountTone(con().Tones(), kRefusal);
    diary().session.command_code = 'Z';
    try {
      diary().EditLine();
    } catch (const console::QuitRequested&) {
      ADD_FAILURE() << "the edit did not end with the keys given";
    }
    con().SetBeforeReadKey({});
    EXPECT_EQ(con().KeysLeft(), 0U);
    out.committed = committed_before_retry.value_or(diary().editor.memory_line.str());
    out.stored = text ? line.text.str() : line.amount.str();
    out.refusals = CountTone(con().Tones(), kRefusal) - refusals_before;
    return out;
  }

  void ExpectAsModel(FieldModel model, const std::string& before, const std::vector<Key>& keys) {
    const bool insert = model.insert;
    model.buffer = before;
    for (const Key& key : keys) model.Press(key);
    const bool rejected = model.Rejected();
    const Outcome out = Edit(model.text, insert, model.memory, before, keys, rejected);
    EXPECT_EQ(out.committed, model.Committed());
    EXPECT_EQ(out.stored, rejected ? "" : model.Committed());
    EXPECT_EQ(out.refusals, model.refusals + (rejected ? 1 : 0));
    // Every cell but the cursor's, which reads as the glyph only where no character is under it.
    std::string row = out.row;
    std::string expected = model.Row();
    if (model.p <= model.buffer.size()) row[model.p - 1] = expected[model.p - 1] = '?';
    EXPECT_EQ(row, expected);
  }
};

// Sequences worked out by hand from the rules: a character typed beyond the end is added at the
// end of the buffer while the cursor moves one cell on from where it stood, so later keys act on
// the cells the user counts from there.
TEST_F(LineEditorBufferTest, KeysAfterTypingBeyondTheEndActWhereTheCursorStands) {
  struct Case {
    const char* what;
    bool text;
    bool insert;
    std::string before;
    std::vector<Key> keys;
    std::string stored;
    int refusals;
  };
  std::vector<Key> to_62(61, kR);
  std::vector<Key> abq_r = to_62;
  abq_r.insert(abq_r.end(), {T('q'), T('r')});
  const std::vector<Case> cases = {
      {"1, Right, Right, 2, Left, 5",
       false,
       false,
       "",
       {T('1'), kR, kR, T('2'), kL, T('5')},
       "125",
       0},
      {"Backspace in the gap removes nothing",
       false,
       false,
       "",
       {T('1'), T('2'), kR, T('3'), kBs, T('4')},
       "1234",
       0},
      {"insert mode: the full stop goes after the digits, not before",
       false,
       true,
       "",
       {T('5'), kR, kR, T('0'), kL, kL, T('.')},
       "50.",
       0},
      {"at the right edge a character is added to a short amount",
       false,
       false,
       "",
       {kR, kR, kR, kR, kR, kR, kR, kR, T('1'), kL, T('2')},
       "12",
       2},
      // Position 62 of a short text takes the character at the end; the next one, at the right
      // x, fills the gap with blanks and falls off the full field.
      {"text: two characters at position 62 of a short text", true, false, "ab", abq_r,
       "abq" + std::string(58, ' '), 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FieldModel model{k.text, k.insert, "", "", 1, 0};
    ExpectAsModel(model, k.before, k.keys);
    const Outcome again = Edit(k.text, k.insert, "", k.before, k.keys, false);
    EXPECT_EQ(again.stored, k.stored);
    EXPECT_EQ(again.refusals, k.refusals);
  }
}

// Random sequences in both fields, weighted to the keys that take the cursor beyond the end.
TEST_F(LineEditorBufferTest, RandomKeySequencesStoreWhatTheRulesStore) {
  std::mt19937 random(16);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::string amount_characters = "0123456789.,- ";
  const std::string text_characters = "abMW ";
  for (int run = 0; run < 1500; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const bool text = run % 3 == 0;
    FieldModel model{text, pick(2) == 0, std::string(static_cast<std::size_t>(pick(9)), '7'), "", 1,
                     0};
    const std::string& characters = text ? text_characters : amount_characters;
    const std::string before = text ? std::string(static_cast<std::size_t>(pick(8)), 'x') : "";
    std::vector<Key> keys;
    const int length = 1 + pick(text ? 40 : 14);
    for (int i = 0; i < length; ++i) {
      const int kind = pick(20);
      if (kind < 9) {
        keys.push_back(
            T(characters[static_cast<std::size_t>(pick(static_cast<int>(characters.size())))]));
      } else if (kind < 13) {
        keys.push_back(kR);
      } else if (kind < 15) {
        keys.push_back(kL);
      } else {
        constexpr Act kOthers[] = {Act::kBackspace, Act::kDelete, Act::kTab,
                                   Act::kClear,     Act::kRecall, Act::kInsert};
        keys.push_back({kOthers[pick(6)]});
      }
    }
    // A text reaches position 62 only by a long walk to the right.
    if (text && pick(4) == 0) keys.insert(keys.begin(), static_cast<std::size_t>(55 + pick(8)), kR);
    ExpectAsModel(model, before, keys);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace diary::testing
