// SPDX-License-Identifier: MIT
// Start-up, the command loop that turns keys into commands, the full-day gate and the exit.

#include <string>

#include "console/keys.h"
#include "diarix_version.h"
#include "diary/diary.h"
#include "diary/screen_layout.h"

namespace diary {

using console::Font;
using console::TextDirection;

namespace {

namespace keys = console::keys;

// The first bytes ReadCommand accepts, after upper-casing; every other key is dropped.
bool InKeySet(std::uint8_t key) {
  return key == keys::kExtended || key == keys::kEnter || key == keys::kCtrlR ||
         key == keys::kCtrlT || key == keys::kEsc || key == keys::kCtrlUnderscore || key == ';' ||
         key == '<' || key == 'R';
}

// The title line of the title screen, "Diarix  Ver. 3.2.0  " for version 3.2.0.
std::string TitleText() {
  return std::string("Diarix  Ver. ") + diarix::kVersion + "  ";
}

std::uint8_t UpperCase(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

// What an extended key does in the command loop. Its scan code is upper-cased as if it were a
// letter first, so 97..122 read as 65..90: Alt+F3 (106) reads as 74. Besides the keys named here,
// every scan code that then equals the letter of one of the design's command codes runs that
// command (74 `J` the month print, 69 `E` the date entry, 84 `T` the totals, 70 `F` the search,
// 45 `-` and 43 `+` the day steps).
enum class ScanAction { kCommand, kToggleInsert, kMoveCursor, kNone };
struct ScanCodeMeaning {
  ScanAction action = ScanAction::kNone;
  Command command = Command::kDone;
  CursorMove move = CursorMove::kNone;
};
ScanCodeMeaning MeaningOfScanCode(std::uint8_t scan_code) {
  const auto command = [](Command c) { return ScanCodeMeaning{ScanAction::kCommand, c}; };
  const auto cursor = [](CursorMove m) {
    return ScanCodeMeaning{ScanAction::kMoveCursor, Command::kDone, m};
  };
  switch (UpperCase(scan_code)) {
    case keys::kF10:  // 'D'
    case keys::kInsert:
      return {ScanAction::kToggleInsert};
    case keys::kF1:
    case 'E':
      return command(Command::kDateEntry);
    case keys::kF2:
    case 'T':
      return command(Command::kTotals);
    case keys::kF3:
      return command(Command::kPrintDay);
    case keys::kF5:
    case 'F':
      return command(Command::kSearch);
    case keys::kShiftF5:  // 'X'
      return command(Command::kSearchWords);
    case keys::kPageUp:  // 'I'
      return command(Command::kYearBack);
    case keys::kPageDown:  // 'Q'
      return command(Command::kYearForward);
    case keys::kHome:
    case '-':
      return command(Command::kPreviousDay);
    case keys::kEnd:
    case '+':
      return command(Command::kNextDay);
    case 'J':
      return command(Command::kPrintMonth);
    case keys::kUp:
      return cursor(CursorMove::kUp);
    case keys::kDown:
      return cursor(CursorMove::kDown);
    case keys::kLeft:
      return cursor(CursorMove::kLeft);
    case keys::kRight:
      return cursor(CursorMove::kRight);
    default:
      return {};
  }
}

// While the sync runs, and when it failed.
constexpr std::string_view kSyncing = "ABGLEICH";
constexpr std::string_view kSyncFailed = "ABGLEICH?";
constexpr std::string_view kLinesRescued = "GERETTET !";

// The year right-aligned in four characters: the name of its year file.
std::string YearText(std::uint16_t year) {
  std::string text = std::to_string(year);
  if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
  return text;
}

// The commands that a day whose 14 lines are all in use still runs, and those it beeps for.
bool RunsOnAFullDay(Command command) {
  return command != Command::kNothing;
}
bool BeepsOnAFullDay(Command command) {
  return command == Command::kNothing || command == Command::kDateEntry;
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

  screen_ = DayScreen{};
  editor_ = EditorState{};
  session_.exiting = false;
  session_.journal_flashed = false;

  session_.printer_open = c.OpenPrinter() == basics::IoResult::kOk;
  if (!session_.printer_open) ErrorFlash("DRUCKER ?");
  session_.start_date = c.GetSystemDate();
  const SystemDate& today = session_.start_date;
  working_day_ = {today.year, today.month, today.day, today.weekday};
  held_.Forget();
  // What earlier runs left in the journal goes into the year files before any month is read,
  // and so do the sync tools' conflict copies.
  ReplayJournal();
  StartFollowingFolder();
  ShowTitle();
  DrawFrame();
  DrawDateHeader();
  // What the other machines wrote comes in before the first month is read.
  SyncFolder();
  LoadMonth(working_day_, YearText(working_day_.year));
  DrawDayLines();
  MoveLineCursor();
  if (merged_at_start_) ShowStatusBriefly(kMergedX, kMerged);
  // Before the first key: what only the log would tell, for a user started from a menu.
  ShowStartNotice();
}

void Diary::SyncFolder() {
  if (!sync_) return;
  auto& c = con();
  EraseInsertLabel(c);
  DrawStatusText(c, kLoadingX, kSyncing);
  const SyncOutcome outcome = sync_();
  EraseStatusText(c, kLoadingX, kSyncing);
  if (outcome == SyncOutcome::kFailed) ErrorFlash(kSyncFailed);
  if (outcome == SyncOutcome::kLinesRescued) {
    if (!start_notice_.shown) start_notice_.sync_rescued = true;
    ErrorFlash(kLinesRescued);
  }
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
  Wait(1500);
  // Also puts the drawing position back at the origin, which the first MoveLineCursor tests.
  c.ClearScreen();
}

void Diary::CommandLoop() {
  for (;;) {
    const Command command = ReadCommand();
    // Cursor moves and the insert mode toggle were done inside ReadCommand.
    if (command == Command::kDone) continue;
    // The commands that go to another day draw the header themselves, erasing the old one; the
    // date entry begins with it erased, and shows the new one once a date is typed.
    if (command != Command::kNextDay && command != Command::kPreviousDay &&
        command != Command::kSearch && command != Command::kSearchWords &&
        command != Command::kYearBack && command != Command::kYearForward)
      DrawDateHeader(command == Command::kDateEntry ? OldHeader::kErase : OldHeader::kKeep);
    if (command != Command::kEsc) {
      ExecuteCommand(command);
      continue;
    }
    // Esc asks to end; only a second Esc ends. One key is read as it comes: of an extended key
    // only its first byte is taken here, its scan code reaches the next ReadCommand.
    TakeInFolderChanges();
    awaiting_command_ = true;
    const std::uint8_t next = con().ReadKey();
    awaiting_command_ = false;
    if (next == keys::kEsc) return;
  }
}

Command Diary::ReadCommand() {
  auto& c = con();
  c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
  std::uint8_t key = 0;
  do {
    // What another program changed in the folder meanwhile (during an edit, a message) comes in
    // now, and while the diary waits here it comes in as soon as it happens.
    TakeInFolderChanges();
    awaiting_command_ = true;
    key = UpperCase(c.ReadKey());
    awaiting_command_ = false;
  } while (!InKeySet(key));
  // A console that cannot wake the diary brings what changed with the key, before its command.
  TakeInFolderChanges();
  switch (key) {
    case keys::kExtended:
      break;
    case keys::kEnter:
      return Command::kEdit;
    case keys::kEsc:
      return Command::kEsc;
    case 'R':
      return Command::kDone;
    default:
      return Command::kNothing;
  }

  const ScanCodeMeaning meaning = MeaningOfScanCode(c.ReadKey());
  switch (meaning.action) {
    case ScanAction::kCommand:
      return meaning.command;
    case ScanAction::kToggleInsert:
      ToggleInsertMode();
      return Command::kDone;
    case ScanAction::kMoveCursor:
      MoveLineCursor(meaning.move);
      return Command::kDone;
    case ScanAction::kNone:
      return Command::kDone;
  }
  return Command::kDone;
}

void Diary::ToggleInsertMode() {
  auto& c = con();
  if (editor_.InsertOn()) {
    editor_.insert_mode.Clear();
    EraseStatusText(c, kInsertLabelX, kInsertLabel);
  } else {
    editor_.insert_mode.Assign(kInsertLabel);
    DrawStatusText(c, kInsertLabelX, kInsertLabel);
  }
}

void Diary::ExecuteCommand(Command command) {
  auto& c = con();
  // An invalid typed date runs the whole command again, prelude and gate included.
  for (;;) {
    c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
    c.SetColor(console::kYellow);
    // Month loads and saves erase the label; it comes back with the next command.
    if (editor_.InsertOn()) DrawStatusText(c, kInsertLabelX, kInsertLabel);

    // A day whose 14 lines are all in use, as last drawn.
    if (screen_.first_free_row > 21) {
      if (BeepsOnAFullDay(command)) Beep(200, 100);
      if (!RunsOnAFullDay(command)) return;
    }

    switch (command) {
      case Command::kEdit:
        EditLine();
        return;
      case Command::kSearch:
        Search();
        return;
      case Command::kSearchWords:
        SearchWords();
        return;
      case Command::kYearBack:
        StepYear(-1);
        return;
      case Command::kYearForward:
        StepYear(1);
        return;
      case Command::kDateEntry:
        if (DateEntry()) return;
        continue;
      case Command::kPreviousDay:
        PreviousDay();
        return;
      case Command::kNextDay:
        NextDay();
        return;
      case Command::kTotals:
        ShowTotals();
        return;
      case Command::kPrintDay:
        PrintDay();
        return;
      case Command::kPrintMonth:
        PrintMonth();
        return;
      case Command::kDone:
      case Command::kNothing:
      case Command::kEsc:
        return;
    }
    return;
  }
}

int Diary::ExitSequence() {
  auto& c = con();
  session_.exiting = true;
  // The console may outlive the diary: its wake must not call into it any more.
  awaiting_command_ = false;
  if (watch_ != nullptr) c.WakeOnReadable(-1, {});
  LoadMonthRange();
  last_save_written_ = true;
  SaveMonth();
  // Nothing of the exit depends on the screen: it may be gone already.
  const bool all_written = ReportUnwritten(last_save_written_);
  // After the save, so what goes to the other machines is what was typed; lines that could not
  // be saved are in the journal and go with a later sync.
  SyncFolder();
  // A quit during the printer's flash comes before the start-up date was read: the date was
  // never changed then, and there is nothing to put back.
  if (session_.start_date.year != 0) {
    c.SetSystemDate(session_.start_date.year, session_.start_date.month, session_.start_date.day);
  }
  c.ClearScreen();
  c.CloseGraphics();
  // A channel that never opened is not closed.
  if (session_.printer_open) {
    session_.printer_open = false;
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
