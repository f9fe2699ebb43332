// SPDX-License-Identifier: MIT
#pragma once
// The diary program: one Diary object per run owns the screen, the commands and the day they work
// on; the month held and its files are storage::HeldMonth. Operations live in one file per area:
// command_loop.cpp (start-up, the keys, the exit), month_book_io.cpp (LoadMonth, SaveMonth and
// what they show), line_journal.cpp (the journal's messages), day_screen.cpp, error_flash.cpp,
// line_editor.cpp, date_commands.cpp, totals.cpp and printing.cpp. Where things stand on the
// screen is screen_layout.h; main.cpp and command_line.h are the program around it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "basics/pascal_string.h"
#include "console/console.h"
#include "diary/commands.h"
#include "diary/screen_layout.h"
#include "diary/working_day.h"
#include "storage/file_system.h"
#include "storage/folder_watch.h"
#include "storage/held_month.h"
#include "storage/journal.h"
#include "storage/journal_adoption.h"
#include "storage/journal_files.h"
#include "storage/word_search.h"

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
  bool header_redraw = true;
  // The header text now on the screen (empty when none): erasing draws exactly this text again.
  PascalString<255> drawn_header;
  // The working day's lines stand on the screen (not before the first DrawDayLines, nor after
  // EraseDayLines until the next).
  bool lines_drawn = false;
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
  SystemDate start_date;  // the clock's date at start-up, put back at exit
  bool printer_open = false;
  bool exiting = false;  // the exit sequence has begun: a further quit request is ignored
  bool journal_flashed =
      false;  // a failed journal write was shown; shown again only after one works
};

// What the user must know after a journal written before entries named their drives folder
// was taken over (storage/journal_adoption.h): one line each, none when all went well.
std::vector<std::string> AdoptionMessages(const storage::AdoptionReport& report);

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
  // Where the reporter's lines are kept for later (the program's log). Lines written back from
  // the journal or put into a rescue file at start-up are told once more in a notice box after
  // the title, for a user who never sees standard error; it names the log. Empty: none named.
  void SetLogPath(std::filesystem::path log);
  // Lines put into `rescue_file` before the diary was made (a journal taken over from its old
  // place): the notice after the title counts them too.
  void NoteRescuedBeforeStart(int lines, const std::filesystem::path& rescue_file);

  // A sync of the diary folder with other machines (`sync = git`), run before the first month is
  // read and after the last save at exit; it must end on its own within its time limit. While it
  // runs ABGLEICH stands on the status row; a failure flashes "ABGLEICH?" and the diary goes on
  // with the files as they are, lines the merge put into the rescue file flash "GERETTET !".
  enum class SyncOutcome { kSynced, kLinesRescued, kFailed };
  void SetSync(std::function<SyncOutcome()> sync);

  // Follows what other programs do to the diary folder while the diary runs (sync tools, git):
  // a new version of the held month's year file is merged in and the day redrawn when its lines
  // changed, at the next return to the command loop or as soon as the diary waits there for a
  // key; conflict copies of year files are merged into them at start-up and when one appears,
  // and kept in `conflict_backups`, their lines without a place going to the rescue file of
  // `rescue`. `watch` (null: no watch, the saves still merge) and `rescue` must outlive the
  // diary; an empty `conflict_backups` or a null `rescue` leaves conflict copies alone.
  void FollowFolder(storage::FolderWatch* watch, std::filesystem::path conflict_backups,
                    storage::JournalFiles* rescue);

  // Start-up, command loop and exit sequence; returns the exit code. A QuitRequested from the
  // console runs the exit sequence from wherever the diary is.
  int Run();

  // The day the diary works on and shows. Set from the clock at start-up; moved only by the
  // commands that go to another day, so a diary left open over midnight stays on its day.
  const WorkingDay& Day() const { return working_day_; }
  // The month held, for a look at what the diary holds (tests, checks): its lines, its year file,
  // whether its last read failed.
  const storage::HeldMonth& Held() const { return held_; }

 private:
  friend class FieldEditor;

  // --- start-up and command loop ---
  void StartUp();
  void ShowTitle();
  void CommandLoop();
  Command ReadCommand();
  void ExecuteCommand(Command command);
  int ExitSequence();
  // Switches insert mode and shows or takes away the INSERT label: for Insert, F10 and the other
  // keys that toggle it in the command loop, and for Insert in the line editor.
  void ToggleInsertMode();

  // Runs the sync, when there is one, with what the user sees of it.
  void SyncFolder();

  // --- month book ---
  // Reads the month of `day` from the year file of its year named `file_name` into the month
  // held, showing EINLESEN while it reads and beeping after; a failure flashes and blocks saving
  // until a read succeeds.
  void LoadMonth(const WorkingDay& day, std::string_view file_name);
  // Before a save: like a read, takes the INSERT label away. The month held knows its records.
  void LoadMonthRange();
  // False when the month held could not be written and a line of it is in memory only (the
  // journal could not take it either): a command that was about to leave the month then stays
  // on the day shown. A month whose lines are all in the journal may be left.
  bool SaveMonth();
  // Leaving the month held for the month of `day`, whose year file is named `file_name`: the
  // held month is written back and the new one read. False, with nothing changed, when the held
  // month could not be written and a line of it is in memory only.
  bool ChangeMonth(const WorkingDay& day, std::string_view file_name);
  bool HoldsMonthOf(const WorkingDay& day) const;

  // --- line journal ---
  // After an edit of line `line_number` of the working day, whose line was `before`.
  void TakeLine(int line_number, const storage::DiaryLine& before);
  // Start-up, before the title: writes back what earlier runs left in the journal.
  void ReplayJournal();
  // At exit: says which months are not in their year files. True when every line is.
  bool ReportUnwritten(bool last_save_written);
  void ReportReplay(const std::vector<storage::ReplayOutcome>& outcomes);
  void ReportRescued(int rescued);
  // What the notice after the title will tell, while it has not been shown.
  void CountRescued(int lines, const std::filesystem::path& rescue_file);
  // After the title, once the day is on the screen: the notice, when there is anything to tell.
  void ShowStartNotice();
  // Lines of the year file held that a merge found no empty line for on their day: they are in
  // the rescue file, which the user must be told, on the screen and on standard error.
  void ReportUnplaced(int unplaced);

  // --- the folder's changes ---
  // Start-up, after the journal's replay and before the first read: merges the conflict copies
  // found, and has the console wake the diary when the folder changes.
  void StartFollowingFolder();
  // The console's wake: the folder changed while the diary waited for a key.
  void OnFolderWake();
  // What changed in the folder since the last look, taken in: in the command loop only.
  void TakeInFolderChanges();
  struct MergedCopies {
    bool any = false;
    std::set<std::string> year_files;  // those a copy was merged into
  };
  // Merges the folder's conflict copies into their year files and says so (a copy whose year
  // file is missing only `at_start`).
  MergedCopies MergeConflictCopies(bool at_start);
  // Merges the held month's year file as it is now into the month held, redrawing the day when
  // its lines changed; true when lines came in.
  bool TakeInHeldMonth();
  // A short text on the status row for a while, then the row as it was.
  void ShowStatusBriefly(int x, std::string_view text);

  // --- day screen ---
  void DrawFrame();
  // Builds the working day's header text; draws it when screen.header_redraw is set (and clears
  // that flag). With OldHeader::kErase the header standing on the screen goes first: the date
  // commands' way to change the day shown.
  void DrawDateHeader(OldHeader old_header = OldHeader::kKeep);
  void DrawDayLines();
  void EraseDayLines();
  // Takes `shown`, the lines standing on the screen, away.
  void EraseLines(const std::array<storage::DiaryLine, storage::kLinesPerDay>& shown);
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
  // The working day's lines in the month held.
  int BookDay() const;
  void RedrawAmountUnderMarker();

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
  // Next day (step 1) and previous day (step -1) share everything but the direction.
  void StepToAdjacentDay(int step);
  // Returns false for an invalid date: ExecuteCommand then runs the command again.
  bool DateEntry();
  void Search();
  // Shift+F5: asks for words and shows the next day after the one shown, in any later month or
  // year, with a line that holds them all.
  void SearchWords();
  // The words typed at the prompt on the status row; none when Esc gave up or nothing was typed.
  std::optional<std::string> AskForWords();
  struct FoundLine {
    int day = 0;
    int month = 0;
    int year = 0;
    int line = 0;
  };
  std::optional<FoundLine> FindWordsAfterShownDay(const storage::WordSearch& words) const;
  // Page Up (step -1) and Page Down (step 1): the same day and month a year before or after,
  // 29 February becoming 28 February in a common year; refused beyond the date entry's years.
  void StepYear(int step);
  // Shows `target`, changing the month as End and Home do. False, with the day shown kept, when
  // the month held could not be left.
  bool MoveToDay(const SteppedDay& target);
  void ShowTotals();
  void PrintDay();
  void PrintMonth();
  // Whether the printer port is open, opening it now when it could not be opened before.
  bool PrinterPortOpen();

  void Report(const std::string& line);
  console::DiaryConsole& con() { return console_; }

  console::DiaryConsole& console_;
  storage::HeldMonth held_;
  // The year files beyond the month held, for the search across the years.
  storage::FileSystem& files_;
  std::filesystem::path diary_folder_;
  std::string search_words_;  // the words of the last Shift+F5, code page 437
  WorkingDay working_day_;
  DayScreen screen_;
  EditorState editor_;
  Session session_;
  std::function<void(std::string_view)> reporter_;
  std::filesystem::path log_path_;
  // What the notice after the title tells; counted until it has been shown.
  struct StartNotice {
    bool shown = false;
    int written_back = 0;
    std::map<std::filesystem::path, int> rescued;  // lines by rescue file
    std::size_t damaged_bytes = 0;                 // of the journal, kept in its rescue file
    bool sync_rescued = false;                     // the sync put lines into the rescue file
  };
  StartNotice start_notice_;
  std::function<SyncOutcome()> sync_;
  bool last_save_written_ = true;

  storage::FolderWatch* watch_ = nullptr;
  std::filesystem::path conflict_backups_;
  storage::JournalFiles* rescue_files_ = nullptr;
  // Conflict copies left in the folder that were told already.
  std::set<std::string> reported_copies_;
  bool merged_at_start_ = false;  // shown once the first day is on the screen
  // The command loop waits for a key: what the folder's watch wakes is taken in at once.
  bool awaiting_command_ = false;
};

}  // namespace diary
