// SPDX-License-Identifier: MIT
// The line editor: one field of one DiaryLine of the current day is edited in place on its row,
// in insert or overwrite mode, until Enter commits it. The screen is never cleared, so every step
// that changes the buffer erases exactly what it drew before: what the row shows always matches
// the buffer (plus the cursor glyph).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "basics/number_conversions.h"
#include "console/keys.h"
#include "diary/diary.h"
#include "diary/screen_layout.h"

namespace diary {

using console::Font;
using console::TextDirection;

namespace {

namespace keys = console::keys;

constexpr char kCursorGlyph = 22;
constexpr std::size_t kEditBufferMax = 66;
using EditBuffer = PascalString<kEditBufferMax>;

// Action codes of the key loop. Plain bytes with these values act the same way as the extended
// keys that are translated into them (Ctrl+D deletes like the Delete key).
constexpr std::uint8_t kCursorLeft = 1;
constexpr std::uint8_t kRecallMemory = 2;
constexpr std::uint8_t kInsertToggled = 3;
constexpr std::uint8_t kDeleteChar = 4;
constexpr std::uint8_t kCursorRight = 5;
constexpr std::uint8_t kClearField = 6;
constexpr std::uint8_t kBackspace = keys::kBackspace;
constexpr std::uint8_t kTab = keys::kTab;
constexpr std::uint8_t kEnter = keys::kEnter;

// Where a field lies on its row and what it may hold. The right x is the cell just after the
// last character a full field holds: the cursor may stand there, a character may not.
struct EditField {
  int left_x;
  int right_x;
  std::size_t max_length;
  int erase_bar_right_x;
  bool amount;
};

constexpr EditField kTextField{kLineTextX, kLineTextX + 62 * 8, 62, 530, false};
// The amount field is 8 cells wide on the screen, but a line's amount holds 7 characters: the
// cursor stops after the 7th, so an 8th character beeps like the right edge of a full text. What
// the commit tests, shows and stores is then one and the same text.
constexpr EditField kAmountField{kAmountBarLeftX, kAmountBarLeftX + 7 * 8, 7, kAmountBarRightX,
                                 true};

bool InPrintableSet(std::uint8_t c) {
  return (c >= 32 && c <= 126) || c >= 128;
}

bool InAmountSet(std::uint8_t c) {
  return c == ' ' || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// The action of an extended key's second byte. Insert is toggled by the caller. A scan code
// with the value of an action code acts as that code; every other key moves the cursor left.
std::uint8_t ActionOfScanCode(std::uint8_t scan_code) {
  switch (scan_code) {
    case keys::kDelete:
      return kDeleteChar;
    case keys::kF4:
      return kClearField;
    case keys::kF6:
      return kRecallMemory;
    case keys::kLeft:
      return kCursorLeft;
    case keys::kRight:
      return kCursorRight;
    case keys::kInsert:
      return kInsertToggled;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
      return scan_code;
    default:
      return kCursorLeft;
  }
}

// 9999.99 as ParseReal reads it, so the text 9999.99 is accepted exactly at the limit.
double AmountLimit() {
  static const double limit = basics::ParseReal("9999.99").value;
  return limit;
}

// An amount the commit takes: the empty text, or a number up to the limit (no lower limit).
bool AcceptableAmount(const EditBuffer& text) {
  const basics::ParsedReal parsed = basics::ParseReal(text);
  return text.empty() || (parsed.error_position == 0 && parsed.value <= AmountLimit());
}

}  // namespace

class FieldEditor {
 public:
  FieldEditor(Diary& diary, storage::DiaryLine& line, int y, const EditField& field)
      : diary_(diary), c_(diary.con()), line_(line), y_(y), field_(field) {}

  void EditText() {
    buffer_.Assign(line_.text);
    StartField();
    RunKeyLoop();
    LeaveField();
    line_.text.Assign(buffer_);
    diary_.editor_.memory_line.Assign(buffer_);
  }

  void EditAmount() {
    // The old amount goes from the screen; an empty field committed clears it.
    diary_.EraseShownAmount(line_, y_);
    for (;;) {
      buffer_.Clear();
      StartField();
      RunKeyLoop();
      LeaveField();
      // At a quit an amount Enter would refuse is not edited again: the line keeps its amount.
      const bool accepted = quit_requested_ ? CommitAmountAtQuit() : CommitAmount();
      diary_.editor_.memory_line.Assign(buffer_);
      if (accepted || quit_requested_) return;
    }
  }

  // The program was asked to end while the field was edited: the field was taken as Enter
  // takes it, and the caller ends the program after keeping the line.
  bool QuitRequested() const { return quit_requested_; }

 private:
  int CellX(std::size_t position) const {
    return field_.left_x + 8 * static_cast<int>(position - 1);
  }
  bool Allowed(std::uint8_t c) const { return field_.amount ? InAmountSet(c) : InPrintableSet(c); }
  bool OnCharacter() const { return p_ <= buffer_.size(); }

  void Draw(int x, std::string_view text, int colour) {
    if (text.empty()) return;
    c_.SetColor(colour);
    c_.DrawText(x, y_, text);
  }
  // Characters `from` .. end of the buffer, drawn from cell x.
  void DrawTail(std::size_t from, int x, int colour) {
    Draw(x, buffer_.Copy(from, kEditBufferMax), colour);
  }
  void Bar(int x1, int x2) {
    c_.SetColor(console::kBlack);
    c_.SetFill(console::FillPattern::kSolid, console::kBlack);
    c_.FillBar(x1, y_, x2, y_ + 7);
  }
  // The cell and the first pixel column of the next one: that character stands under the
  // cursor afterwards and is drawn again when the cursor leaves it.
  void EraseCell(int x) { Bar(x, x + 8); }
  void EraseFieldBar() { Bar(field_.left_x, field_.erase_bar_right_x); }

  void DrawCursor() { Draw(x_, std::string_view(&kCursorGlyph, 1), console::kLightGreen); }
  // Drawing the glyph again in the background takes pixels of the character under it with it,
  // so that character is drawn again whatever it is.
  void RemoveCursor() {
    Draw(x_, std::string_view(&kCursorGlyph, 1), console::kBlack);
    if (OnCharacter()) Draw(x_, buffer_.Copy(p_, 1), console::kLightGreen);
  }
  void MoveCursorTo(std::size_t position) {
    p_ = position;
    x_ = CellX(position);
  }

  void StartField() { MoveCursorTo(1); }

  void RunKeyLoop() {
    for (;;) {
      DrawCursor();
      std::uint8_t code = 0;
      try {
        code = c_.ReadKey();
        if (code == keys::kExtended) {
          const std::uint8_t scan_code = c_.ReadKey();
          if (scan_code == keys::kInsert) diary_.ToggleInsertMode();
          code = ActionOfScanCode(scan_code);
        }
      } catch (const console::QuitRequested&) {
        // A quit request (window closed, SIGTERM, ...) takes the field as Enter would; from
        // here on the exit has begun, so a tone or pause that follows does not end it again.
        quit_requested_ = true;
        diary_.session_.exiting = true;
        return;
      }
      if (code == kEnter) return;
      Act(code);
      KeepWithinRightEdge();
    }
  }

  void Act(std::uint8_t code) {
    if (Allowed(code)) {
      Type(static_cast<char>(code));
      return;
    }
    switch (code) {
      case kTab:
        RemoveCursor();
        MoveCursorTo(NextTabStop());
        DrawCursor();
        break;
      case kBackspace:
        Backspace();
        break;
      case kCursorLeft:
        RemoveCursor();
        if (p_ > 1) MoveCursorTo(p_ - 1);
        break;
      case kCursorRight:
        RemoveCursor();
        MoveCursorTo(p_ + 1);
        break;
      case kDeleteChar:
        DeleteAtCursor();
        break;
      case kClearField:
        ClearField();
        break;
      case kRecallMemory:
        RecallMemoryLine();
        break;
      default:
        // Insert was toggled when its key was read; Esc, control characters and characters
        // the field does not take do nothing.
        break;
    }
  }

  void KeepWithinRightEdge() {
    if (x_ <= field_.right_x) return;
    diary_.Beep(200, 100);
    x_ = field_.right_x;
    --p_;
    EraseCell(x_);
  }

  // Stops at character positions 4, 16 and 48 of the field, those that lie inside it; from the
  // last stop on the cursor stays.
  std::size_t NextTabStop() const {
    for (std::size_t stop : {4U, 16U, 48U}) {
      if (CellX(stop) > field_.right_x) break;
      if (p_ < stop) return stop;
    }
    return p_;
  }

  void Type(char typed) {
    // Typed beyond the end of a text, a character lands at the cursor's column with blanks in
    // the gap; at position 62 it is added at the end instead.
    if (!field_.amount) {
      while (buffer_.size() < p_ && p_ != field_.max_length) buffer_.Append(' ');
    }
    EraseCell(x_);
    // Where the character goes: at the cursor, or at the end of a shorter buffer. It is drawn
    // where it is held, so the row always shows the buffer; the cursor then moves on from its own
    // cell, and may stand after a gap beyond the end until a key brings it back.
    const std::size_t at = p_ <= buffer_.size() ? p_ : buffer_.size() + 1;
    const bool insert = diary_.editor_.InsertOn();
    if (insert) {
      DrawTail(p_ + 1, x_ + 8, console::kBlack);
      buffer_.Insert(at, typed);
    } else if (at <= buffer_.size()) {
      std::string replaced(buffer_.view());
      replaced[at - 1] = typed;
      buffer_.Assign(replaced);
    } else {
      buffer_.Append(typed);
    }
    buffer_.Truncate(field_.max_length);
    if (insert) {
      DrawTail(at, CellX(at), console::kLightGreen);
    } else {
      Draw(CellX(at), buffer_.Copy(at, 1), console::kLightGreen);
    }
    MoveCursorTo(p_ + 1);
  }

  void Backspace() {
    RemoveCursor();
    if (p_ > 1) MoveCursorTo(p_ - 1);
    if (!OnCharacter()) return;
    DrawTail(p_, x_, console::kBlack);
    buffer_.Delete(p_);
    DrawTail(p_, x_, console::kLightGreen);
  }

  void DeleteAtCursor() {
    EraseCell(x_);
    DrawTail(p_ + 1, x_ + 8, console::kBlack);
    Draw(x_, std::string_view(&kCursorGlyph, 1), console::kBlack);
    buffer_.Delete(p_);
    DrawTail(p_, x_, console::kLightGreen);
  }

  // F4 empties the stored field at once, not only at the commit.
  void ClearField() {
    buffer_.Clear();
    EraseFieldBar();
    if (field_.amount) {
      line_.amount.Clear();
    } else {
      line_.text.Clear();
    }
    MoveCursorTo(1);
    DrawCursor();
  }

  void RecallMemoryLine() {
    EraseFieldBar();
    const auto& memory = diary_.editor_.memory_line;
    const std::size_t length = memory.size();
    if (length == 0 || field_.left_x + 8 * static_cast<int>(length) > field_.right_x) {
      buffer_.Clear();
      MoveCursorTo(1);
    } else {
      buffer_.Assign(memory);
      DrawTail(1, field_.left_x, console::kLightGreen);
      MoveCursorTo(length + 1);
    }
    DrawCursor();
  }

  // After Enter: the cursor goes, the buffer loses one trailing blank, an amount its first comma.
  void LeaveField() {
    RemoveCursor();
    buffer_.Truncate(62);
    if (!buffer_.empty() && buffer_.Last() == ' ') buffer_.Truncate(buffer_.size() - 1);
    if (!field_.amount) return;
    std::string text(buffer_.view());
    if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
    buffer_.Assign(text);
  }

  // Tests the committed amount; only an accepted (or empty) one reaches the month book, so a
  // rejected text is never saved, even when the program is ended during its correction.
  bool CommitAmount() {
    if (!AcceptableAmount(buffer_)) {
      diary_.Beep(200, 100);
      Bar(kAmountBarLeftX, kAmountBarRightX);
      return false;
    }
    line_.amount.Assign(buffer_);
    Bar(kAmountBarLeftX, kAmountBarRightX);
    if (!buffer_.empty()) {
      const std::string shown = Diary::ShownAmount(line_);
      Draw(AmountX(shown), shown, console::kLightGreen);
    }
    return true;
  }

  // The amount as Enter would commit it, without the beep of a refusal: a refused amount leaves
  // the line's amount as it is.
  bool CommitAmountAtQuit() {
    const bool accepted = AcceptableAmount(buffer_);
    if (accepted) line_.amount.Assign(buffer_);
    return accepted;
  }

  Diary& diary_;
  console::DiaryConsole& c_;
  storage::DiaryLine& line_;
  int y_;
  const EditField& field_;
  EditBuffer buffer_;
  std::size_t p_ = 1;  // 1-based position in the buffer of the character under the cursor
  int x_ = 0;          // the cursor cell
  bool quit_requested_ = false;
};

void Diary::EditLine() {
  con().SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
  const int y = screen_.cursor_y;
  const int line_number = LineOfY(y);
  // The line edited is the one on the screen, of the working day.
  auto& line = held_.Line(BookDay(), line_number);
  const storage::DiaryLine before = line;

  const bool text = screen_.column == kTextColumn;
  FieldEditor editor_of_field(*this, line, y, text ? kTextField : kAmountField);
  if (text) {
    editor_of_field.EditText();
  } else {
    editor_of_field.EditAmount();
  }
  // The taken line is on the disk, in the journal, before the editor returns.
  TakeLine(line_number, before);
  if (editor_of_field.QuitRequested()) throw console::QuitRequested{};

  screen_.cursor_y += 8;
  MoveLineCursor();  // also draws a wide amount again where the old marker took its pixels
}

}  // namespace diary
