// SPDX-License-Identifier: MIT
// The line editor against a plain model of its buffer rules: the position p, the buffer, the
// right edge and the commit, with no drawing. The model keeps p where the typing rule puts it
// (one cell on from where it stood), also when a character typed beyond the buffer's end was added
// at the end; every key sequence must store what the model stores, and the row must show the
// model's buffer with the cursor at p. The edits run one after another in one diary, on line 3 of
// its day; what each committed is read back with F6.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "basics/number_conversions.h"
#include "diary_fixture.h"
#include "key_script.h"

namespace diary::testing {
namespace {

constexpr console::SystemDate kDate{1990, 3, 15, 4};
constexpr int kDay = 15;
constexpr int kLine = 3;
// The line where the memory line is set and read back.
constexpr int kMemoryLine = 10;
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

// The keys of `key`, typed inside an edit.
void Press(KeyScript& keys, const Key& key) {
  switch (key.act) {
    case Act::kType:
      keys.Key(static_cast<std::uint8_t>(key.c));
      break;
    case Act::kLeft:
      keys.Ext(kLeft);
      break;
    case Act::kRight:
      keys.Ext(kRight);
      break;
    case Act::kBackspace:
      keys.Key(kBackspaceKey);
      break;
    case Act::kDelete:
      keys.Ext(kDelete);
      break;
    case Act::kTab:
      keys.Key(kTabKey);
      break;
    case Act::kClear:
      keys.Ext(kF4);
      break;
    case Act::kRecall:
      keys.Ext(kF6);
      break;
    case Act::kInsert:
      keys.Ext(kInsert);
      break;
  }
}

Key T(char c) {
  return {Act::kType, c};
}
const Key kL{Act::kLeft};
const Key kR{Act::kRight};
const Key kBs{Act::kBackspace};

// What a field showed with the cursor just after its text (F6 recalled it): the text, or what
// the row shows when it is not that.
std::string TextBeforeCursor(const std::string& row) {
  const auto cursor = row.find(kCursorGlyph);
  if (cursor == std::string::npos) return "<no cursor in \"" + row + "\">";
  if (row.find_first_not_of(' ', cursor + 1) != std::string::npos)
    return "<\"" + row + "\" beyond the cursor>";
  return row.substr(0, cursor);
}

class LineEditorBufferTest : public DiaryTest {
 protected:
  // Thousands of lines are taken, each into the journal.
  LineEditorBufferTest() : DiaryTest(test_support::MemoryTemporaryBase()) {}

  // One edit of line 3: the line holds `before` as its text (in the amount field: no text) and
  // no amount, insert mode and the memory line are as given; then the keys and Enter (and,
  // for a rejected amount, the field again: F6, F4 and Enter).
  struct Plan {
    bool text;
    bool insert;
    std::string memory;
    std::string before;
    std::vector<Key> keys;
    bool rejected;
  };
  struct Outcome {
    std::string committed;  // what the first Enter committed (the memory line then)
    std::string stored;     // the line's field after the edit
    std::string row;        // the field's cells just before the first Enter
    int refusals = 0;
  };

  // Runs every plan in one diary on 15 March 1990.
  std::vector<Outcome> Edit(const std::vector<Plan>& plans) {
    std::vector<Outcome> outcomes(plans.size());
    std::multimap<std::size_t, std::function<void()>> looks;
    KeyScript keys;
    auto read_memory = [&](std::size_t i) {
      // On the memory line, empty: F6 shows the memory line, F4 takes it away again.
      keys.To(kMemoryLine, kTextColumn).Edit().Ext(kF6);
      looks.emplace(keys.Mark(), [this, &outcomes, i] {
        outcomes[i].committed = TextBeforeCursor(Cells(25, kMemoryLine, 63));
      });
      keys.Ext(kF4).Take();
    };
    for (std::size_t i = 0; i < plans.size(); ++i) {
      const Plan& plan = plans[i];
      if (i > 0 && !plans[i - 1].rejected) read_memory(i - 1);
      // The line as the plan has it: no amount (an empty amount taken), the text typed anew.
      keys.To(kLine, kAmountColumn).Edit().Take();
      keys.To(kLine, kTextColumn).Edit().Ext(kF4).Type(plan.text ? plan.before : "").Take();
      // The memory line: a line typed and taken.
      keys.To(kMemoryLine, kTextColumn).Edit().Ext(kF4).Type(plan.memory).Take();
      if (keys.insert() != plan.insert) keys.Ext(kInsert);
      keys.To(kLine, plan.text ? kTextColumn : kAmountColumn);
      looks.emplace(keys.Mark(), [this, &outcomes, i] { outcomes[i].refusals = -Refusals(); });
      keys.Edit();
      for (const Key& key : plan.keys) Press(keys, key);
      looks.emplace(keys.Mark(), [this, &outcomes, i, text = plan.text] {
        outcomes[i].row = text ? Cells(25, kLine, 63) : Cells(560, kLine, 8);
      });
      if (plan.rejected) {
        // The field waits again, empty: F6 shows what was committed; F4 and Enter take it empty.
        keys.Key(kEnter).Ext(kF6);
        looks.emplace(keys.Mark(), [this, &outcomes, i] {
          outcomes[i].committed = TextBeforeCursor(Cells(560, kLine, 8));
        });
        keys.Ext(kF4);
      }
      keys.Take();
      // Before Enter on the next line nothing shows the text stored in full (blanks at its end).
      looks.emplace(keys.Mark(), [this, &outcomes, i, text = plan.text] {
        const auto& line = diary().Held().Line(kDay, kLine);
        outcomes[i].stored = text ? line.text.str() : line.amount.str();
        outcomes[i].refusals += Refusals();
      });
    }
    if (!plans.empty() && !plans.back().rejected) read_memory(plans.size() - 1);

    StartConsole(kDate);
    keys.QueueOn(con());
    con().SetBeforeReadKey([&](std::size_t read) {
      const auto [first, last] = looks.equal_range(read);
      for (auto it = first; it != last; ++it) it->second();
    });
    EXPECT_EQ(RunDiary(), 0);
    EXPECT_EQ(con().KeysLeft(), 0U);
    return outcomes;
  }

  void ExpectAsModel(const FieldModel& model, const Outcome& out) {
    const bool rejected = model.Rejected();
    EXPECT_EQ(out.committed, model.Committed());
    EXPECT_EQ(out.stored, rejected ? "" : model.Committed());
    EXPECT_EQ(out.refusals, model.refusals + (rejected ? 1 : 0));
    // Every cell but the cursor's, which reads as the glyph only where no character is under it.
    std::string row = out.row;
    std::string expected = model.Row();
    if (model.p <= model.buffer.size() && model.p <= row.size())
      row[model.p - 1] = expected[model.p - 1] = '?';
    EXPECT_EQ(row, expected);
  }

  // A plan and the model that has pressed its keys.
  static FieldModel Pressed(FieldModel model, const std::string& before,
                            const std::vector<Key>& keys) {
    model.buffer = before;
    for (const Key& key : keys) model.Press(key);
    return model;
  }

  std::string Cells(int x, int line, int cells) {
    return console::BitmapTextAt(con().surface(), x, LineY(line), console::kLightGreen, cells);
  }
  // The refusal beeps so far, counted on from the last call.
  int Refusals() {
    const auto& events = con().Events();
    for (; scanned_ < events.size(); ++scanned_) {
      const auto& e = events[scanned_];
      if (e.kind == console::ConsoleEvent::Kind::kSoundOn) {
        sound_on_ = e;
      } else if (e.kind == console::ConsoleEvent::Kind::kSoundOff && sound_on_) {
        if (sound_on_->value == 200 && e.time_ms - sound_on_->time_ms == 100) ++refusals_;
        sound_on_.reset();
      }
    }
    return refusals_;
  }

  std::size_t scanned_ = 0;
  std::optional<console::ConsoleEvent> sound_on_;
  int refusals_ = 0;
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
  // Each case twice: against the model, then against the result worked out by hand.
  std::vector<Plan> plans;
  std::vector<FieldModel> models;
  for (const Case& k : cases) {
    models.push_back(Pressed(FieldModel{k.text, k.insert, "", "", 1, 0}, k.before, k.keys));
    plans.push_back({k.text, k.insert, "", k.before, k.keys, models.back().Rejected()});
    plans.push_back({k.text, k.insert, "", k.before, k.keys, false});
  }
  const auto outcomes = Edit(plans);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    ExpectAsModel(models[i], outcomes[2 * i]);
    const Outcome& again = outcomes[2 * i + 1];
    EXPECT_EQ(again.stored, cases[i].stored);
    EXPECT_EQ(again.refusals, cases[i].refusals);
  }
}

// Random sequences in both fields, weighted to the keys that take the cursor beyond the end.
TEST_F(LineEditorBufferTest, RandomKeySequencesStoreWhatTheRulesStore) {
  std::mt19937 random(16);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::string amount_characters = "0123456789.,- ";
  const std::string text_characters = "abMW ";
  std::vector<Plan> plans;
  std::vector<FieldModel> models;
  for (int run = 0; run < 1500; ++run) {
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
    models.push_back(Pressed(model, before, keys));
    plans.push_back({text, model.insert, model.memory, before, keys, models.back().Rejected()});
  }
  const auto outcomes = Edit(plans);
  for (std::size_t run = 0; run < plans.size(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ExpectAsModel(models[run], outcomes[run]);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace diary::testing
