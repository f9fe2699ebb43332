// SPDX-License-Identifier: MIT
#pragma once
// The diary program: all of its state, owned by one Diary object per run, and its operations.
// The state structs are public so tests can set up a situation and check what a command left.
// Operations live in one file per area: command_loop.cpp (start-up, the keys, the exit),
// month_book_io.cpp (LoadMonth, LoadMonthRange, SaveMonth), day_screen.cpp, error_flash.cpp,
// line_editor.cpp, line_journal.cpp, date_commands.cpp, totals.cpp and printing.cpp. Where
// things stand on the screen is screen_layout.h; main.cpp and command_line.h are the program
// around it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "basics/pascal_string.h"
#include "console/console.h"
#include "diary/screen_layout.h"
#include "storage/file_system.h"
#include "storage/journal.h"
#include "storage/journal_replay.h"
#include "storage/month_book.h"

namespace diary {

using basics::PascalString;
using console::SystemDate;

// What the day screen shows and where: the line cursor (column, cursor_x, cursor_y) and its marker,
// the header text, the row of the first free line.
struct DayScreen {
  int column = kTextColumn;
  int cursor_x = kTextMarkerX;
  int cursor_y = kFirstLineY;
  int marker_x = 0;
  int marker_y = 0;
  int first_free_row = 8;
  PascalString<255> date_header;
  bool header_redraw = true;
  // The book day whose lines stand on the screen (0 when none: before the first DrawDayLines and
  // after EraseDayLines): erasing takes these, even when the system date has passed midnight since.
  int drawn_day = 0;
  // The header text now on the screen (empty when none): erasing draws exactly this text again,
  // so a header built after midnight but never drawn cannot leave the old one standing.
  PascalString<255> drawn_header;
};

// What DrawDateHeader does with the header on the screen.
enum class OldHeader { kKeep, kErase };

// A move of the line cursor: a line up or down (from line 1 up stays, from line 14 down goes to
// line 1), or to the other column.
enum class CursorMove { kNone, kUp, kDown, kLeft, kRight };

struct EditorState {
  PascalString<6> insert_mode;  // "INSERT" or empty (overwrite)
  PascalString<255> memory_line;
  bool InsertOn() const { return !insert_mode.empty(); }
};

struct Session {
  // The command of the key ReadCommand took last, which the command loop runs: 'Z' edit the line,
  // '+' next day, '-' previous day, 'E' date entry, 'F' search, 'T' totals, 'D' print the day,
  // 'J' print the month; 27 for Esc; 'R' when the key toggled insert mode or does nothing, and
  // 'H', 'P', 'K', 'M' for the arrow keys, which ReadCommand has carried out itself.
  std::uint8_t command_code = 0;
  SystemDate current_date;  // day, month, year and weekday as last read from the system date
  SystemDate start_date;
  bool printer_open = false;
  bool exiting = false;  // the exit sequence has begun: a further quit request is ignored
  bool journal_flashed =
      false;  // a failed journal write was shown; shown again only after one works
};

class Diary {
 public:
  // `diary_folder` holds the year files (drive_c/diarix of the drives folder). Every line taken
  // goes into `journal` too, when there is one; it must outlive the diary.
  Diary(console::DiaryConsole& console, storage::FileSystem& files,
        std::filesystem::path diary_folder, storage::Journal* journal = nullptr);

  // Where the diary's messages for the user go (one line each, without its line end): what was
  // written back from the journal at start-up, what could not be written at exit. The program
  // prints them on standard error; without a reporter they are dropped.
  void SetReporter(std::function<void(std::string_view line)> reporter);

  // Start-up, command loop and exit sequence; returns the exit code. A QuitRequested from the
  // console runs the exit sequence from wherever the diary is.
  int Run();

  // --- start-up and command loop ---
  void StartUp();
  void ShowTitle();
  void CommandLoop();
  void ReadCommand();
  void ExecuteCommand(std::uint8_t code);
  int ExitSequence();
  // Switches insert mode and shows or takes away the INSERT label: for Insert, F10 and the other
  // keys that end as `R` in the command loop, and for Insert in the line editor.
  void ToggleInsertMode();

  // --- month book ---
  void ClearMonthBook();
  // Reads the month of session.current_date from the year file that book.year_file_name names
  // (of book.file_year) into the book, emptied first unless this is the start-up's read. Shows
  // EINLESEN while it reads and beeps after; a failure flashes and blocks saving until a read
  // succeeds.
  void LoadMonth();
  // Works out again where the month the book holds lies in its year file, for the SaveMonth that
  // follows. Opens and reads nothing; like LoadMonth it takes the INSERT label away.
  void LoadMonthRange();
  // False when the month held could not be written and a line of it is in memory only (the
  // journal could not take it either): a command that was about to leave the month then stays
  // on the day shown. A month whose lines are all in the journal may be left.
  bool SaveMonth();
  std::filesystem::path YearFilePath() const;

  // --- line journal ---
  // The year file of the month held, as the journal names it: relative to the drives folder.
  std::string JournalYearFile() const;
  // After an edit of line `line_number` of book day `day`, whose line was `before`: a changed
  // line goes into the journal before the editor returns.
  void TakeLine(int day, int line_number, const storage::DiaryLine& before);
  // Start-up, before the title: writes back what earlier runs left in the journal.
  void ReplayJournal();
  // At exit: says which months are not in their year files. True when every line is.
  bool ReportUnwritten(bool last_save_written);

  // --- day screen ---
  void DrawFrame();
  // Reads the system date into session.current_date and builds the header text of that day; draws
  // it when screen.header_redraw is set (and clears that flag). With OldHeader::kErase the header
  // standing on the screen goes first: the date commands' way to change the day shown.
  void DrawDateHeader(OldHeader old_header = OldHeader::kKeep);
  void DrawDayLines();
  void EraseDayLines();
  void DrawMarker(int x, int y);
  // Applies `move` to the line cursor and draws the marker where it now belongs. The very first
  // call only places the marker on line 1 of the text column.
  void MoveLineCursor(CursorMove move = CursorMove::kNone);
  // Takes the amount of `line` off the row at y: the bar over the amount area, and what a wide
  // amount shows left of it, with the column rule and the marker put back. EraseDayLines and the
  // line editor (before an amount is typed anew) use it.
  void EraseShownAmount(const storage::DiaryLine& line, int y);
  // The amount of a line as the day screen shows it: FormatFixed of its value, up to 10 characters.
  static std::string ShownAmount(const storage::DiaryLine& line);
  // The book day whose lines stand on the screen (the day last read when none do). Every command
  // on "the current day" takes this one: after midnight the clock already names the next day (at
  // a month's end one of a month the book does not hold) while the screen still shows the day
  // before, until a day command moves on.
  int DayShown() const;

  // --- error flash and beeps ---
  void ErrorFlash(std::string_view message);
  void Beep(int frequency_hz, int duration_ms);
  // console Pause; once the exit sequence has begun a further quit request cuts the pause short
  // instead of ending the sequence.
  void Wait(int duration_ms);

  // --- commands ---
  void EditLine();
  void NextDay();
  void PreviousDay();
  // Returns false for an invalid date: ExecuteCommand then runs the command again.
  bool DateEntry();
  void Search();
  void ShowTotals();
  void PrintDay();
  void PrintMonth();
  static int LastDayOfMonth(int month, int year);

  // --- state ---
  storage::MonthBook book;
  DayScreen screen;
  EditorState editor;
  Session session;

  console::DiaryConsole& con() { return console_; }

 private:
  void RedrawAmountUnderMarker();
  void Report(const std::string& line);
  // Shows the journal's lines of the month just read over what the file holds.
  void ShowJournalLines();
  // After the month held was written: its entries leave the journal and what the journal holds
  // for other months of the same year file is written back.
  void SettleJournalAfterSave(const std::vector<storage::LineRecord>& written);
  // Makes the missing year file of `year` at `path`, with the generator's bytes (and the diary
  // folder, 0700, when it is missing too).
  basics::IoResult MakeMissingYearFile(const std::filesystem::path& path, int year);
  void ReportReplay(const std::vector<storage::ReplayOutcome>& outcomes);

  console::DiaryConsole& console_;
  storage::FileSystem& files_;
  std::filesystem::path diary_folder_;
  std::filesystem::path drives_folder_;
  storage::Journal* journal_;
  std::function<void(std::string_view)> reporter_;
  bool last_save_written_ = true;
};

}  // namespace diary
