// SPDX-License-Identifier: MIT
// Start-up, the command loop that turns keys into command codes, the full-day gate and the exit.

#include <string>

#include "diarix_version.h"
#include "diary/diary.h"
#include "diary/screen_layout.h"

namespace diary {

using console::Font;
using console::TextDirection;

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kEnter = 13;

bool OneOf(std::uint8_t code, std::string_view codes) {
  return code != 0 && codes.find(static_cast<char>(code)) != std::string_view::npos;
}

// The first bytes ReadCommand accepts, after upper-casing; every other key is dropped.
bool InKeySet(std::uint8_t key) {
  return key == 0 || key == kEnter || key == 18 || key == 20 || key == kEsc || key == 31 ||
         key == ';' || key == '<' || key == 'R';
}

// The title line of the title screen, "Diarix  Ver. 3.2.0  " for version 3.2.0.
std::string TitleText() {
  return std::string("Diarix  Ver. ") + diarix::kVersion + "  ";
}

std::uint8_t UpperCase(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

// The scan code of an extended key, upper-cased, becomes a command. The rules are tried one
// after another on the current value, so F10 (`D`) ends as `R` and F3 (`=`) as `D`.
std::uint8_t TranslateScanCode(std::uint8_t code) {
  if (code == 'D') code = 'R';
  if (code == ';') code = 'E';
  if (code == '<') code = 'T';
  if (code == '=') code = 'D';
  if (code == '?') code = 'F';
  if (code == 'G') code = '-';
  if (code == 'O') code = '+';
  return code;
}

// The line cursor's move for the codes of the arrow keys (Up, Down, Left, Right).
CursorMove CursorMoveOf(std::uint8_t code) {
  switch (code) {
    case 'H':
      return CursorMove::kUp;
    case 'P':
      return CursorMove::kDown;
    case 'K':
      return CursorMove::kLeft;
    case 'M':
      return CursorMove::kRight;
    default:
      return CursorMove::kNone;
  }
}

// The year right-aligned in four characters: the name of its year file.
std::string YearText(std::uint16_t year) {
  std::string text = std::to_string(year);
  if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
  return text;
}

}  // namespace

int Diary::Run() {
  try {
    StartUp();
    CommandLoop();
  } catch (const console::QuitRequested&) {
    // The request may have come in the middle of a tone.
    con().SoundOff();
  }
  return ExitSequence();
}

void Diary::StartUp() {
  auto& c = con();
  c.ClearText();
  c.SetBreakChecking(false);

  screen = DayScreen{};
  editor = EditorState{};
  session.command_code = 0;
  session.exiting = false;
  session.journal_flashed = false;
  book.first_load = true;
  book.load_failed = true;

  session.printer_open = c.OpenPrinter() == basics::IoResult::kOk;
  if (!session.printer_open) ErrorFlash("DRUCKER ?");
  session.start_date = c.GetSystemDate();
  ClearMonthBook();
  // What earlier runs left in the journal goes into the year files before any month is read.
  ReplayJournal();
  ShowTitle();
  DrawFrame();
  DrawDateHeader();
  LoadMonth();
  book.first_load = false;
  DrawDayLines();
  MoveLineCursor();
}

void Diary::ShowTitle() {
  auto& c = con();
  c.OpenGraphics();
  c.SetBackground(console::kBlue);
  c.ClearScreen();
  c.SetColor(console::kRed);
  c.SetTextStyle(Font::kTriplex, TextDirection::kHorizontal, 4);
  c.DrawText(155, 70, TitleText());
  c.SetTextStyle(Font::kSmall, TextDirection::kVertical, 4);
  c.DrawText(630, 148, "x.quorin");

  session.current_date.year = session.start_date.year;
  book.file_year = session.start_date.year;
  book.year_file_name.Assign(YearText(session.start_date.year));

  Wait(1500);
  // Also puts the drawing position back at the origin, which the first MoveLineCursor tests.
  c.ClearScreen();
}

void Diary::CommandLoop() {
  for (;;) {
    ReadCommand();
    const std::uint8_t code = session.command_code;
    // Cursor moves and the insert mode toggle were done inside ReadCommand.
    if (OneOf(code, "HPKMR")) continue;
    // Next day, previous day and the search draw the header themselves, erasing the old one; the
    // date entry begins with it erased, and shows the new one once a date is typed.
    if (!OneOf(code, "+-F")) DrawDateHeader(code == 'E' ? OldHeader::kErase : OldHeader::kKeep);
    if (code != kEsc) {
      ExecuteCommand(code);
      continue;
    }
    // Esc asks to end; only a second Esc ends. One key is read as it comes: of an extended key
    // only its 0 is taken here, its scan code reaches the next ReadCommand.
    session.command_code = con().ReadKey();
    if (session.command_code == kEsc) return;
  }
}

void Diary::ReadCommand() {
  auto& c = con();
  c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
  std::uint8_t code = 0;
  do {
    code = UpperCase(c.ReadKey());
    session.command_code = code;
  } while (!InKeySet(code));
  if (code == kEnter) code = 'Z';
  session.command_code = code;
  if (code != 0) return;

  code = TranslateScanCode(UpperCase(c.ReadKey()));
  session.command_code = code;
  if (code == 'R') ToggleInsertMode();
  if (OneOf(code, "RET-+DFJ")) return;
  if (const CursorMove move = CursorMoveOf(code); move != CursorMove::kNone) {
    MoveLineCursor(move);
    return;
  }
  session.command_code = 'R';  // an extended key without a command
}

void Diary::ToggleInsertMode() {
  auto& c = con();
  if (editor.InsertOn()) {
    editor.insert_mode.Clear();
    EraseStatusText(c, kInsertLabelX, kInsertLabel);
  } else {
    editor.insert_mode.Assign(kInsertLabel);
    DrawStatusText(c, kInsertLabelX, kInsertLabel);
  }
}

void Diary::ExecuteCommand(std::uint8_t code) {
  auto& c = con();
  // An invalid typed date runs the whole command again, prelude and gate included.
  for (;;) {
    c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
    c.SetColor(console::kYellow);
    // Month loads and saves erase the label; it comes back with the next command.
    if (editor.InsertOn()) DrawStatusText(c, kInsertLabelX, kInsertLabel);

    // A day whose 14 lines are all in use, as last drawn.
    if (screen.first_free_row > 21) {
      if (!OneOf(code, "-+ZTDFJ")) Beep(200, 100);
      if (!OneOf(code, "ZD-+ETFJ")) return;
    }

    switch (code) {
      case 'Z':
        EditLine();
        return;
      case 'F':
        Search();
        return;
      case 'E':
        if (DateEntry()) return;
        continue;
      case '-':
        PreviousDay();
        return;
      case '+':
        NextDay();
        return;
      case 'T':
        ShowTotals();
        return;
      case 'D':
        PrintDay();
        return;
      case 'J':
        PrintMonth();
        return;
      default:
        return;
    }
  }
}

int Diary::ExitSequence() {
  auto& c = con();
  session.exiting = true;
  session.current_date = c.GetSystemDate();
  LoadMonthRange();
  last_save_written_ = true;
  SaveMonth();
  // Nothing of the exit depends on the screen: it may be gone already.
  const bool all_written = ReportUnwritten(last_save_written_);
  // A quit during the printer's flash comes before the start-up date was read: the date was
  // never changed then, and there is nothing to put back.
  if (session.start_date.year != 0) {
    c.SetSystemDate(session.start_date.year, session.start_date.month, session.start_date.day);
  }
  c.ClearScreen();
  c.CloseGraphics();
  // A channel that never opened is not closed.
  if (session.printer_open) {
    session.printer_open = false;
    const basics::IoResult closed = c.ClosePrinter();
    if (closed != basics::IoResult::kOk) {
      c.WriteText("Runtime error " + std::to_string(basics::DosNumber(closed)) + ": " +
                  basics::IoResultMeaning(closed) + " (LPT1)");
      c.WriteLineEnd();
      return basics::DosNumber(closed);
    }
  }
  c.ClearText();
  // A line that is not in its year file is no normal end, even when it is safe in the journal.
  return all_written ? 0 : 1;
}

}  // namespace diary
