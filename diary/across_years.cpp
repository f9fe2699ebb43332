// SPDX-License-Identifier: MIT
// The commands that reach beyond the month held: the search for words in the days after the one
// shown, in any later month or year (Shift+F5), and the same day in the year before or after
// (Page Up, Page Down). Both change the month as End and Home do; the search reads the months it
// does not hold with the one reader of whole year files, through the diary's file system.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/day_text.h"
#include "console/keys.h"
#include "diary/diary.h"
#include "diary/screen_layout.h"
#include "storage/word_search.h"
#include "storage/year_reader.h"

namespace diary {
namespace {

namespace keys = console::keys;

// The prompt stands where the date entry's TTMMJJJJ stands and has its eight cells: the
// placeholder while nothing is typed, then the last eight characters typed.
constexpr std::string_view kWordsPlaceholder = "SUCHTEXT";
constexpr std::size_t kPromptCells = 8;
// As long as a line's text.
constexpr std::size_t kWordsMax = storage::kTextMax;

constexpr int kFoundBeepHz = 440;
constexpr int kSearchEndBeepHz = 400;
constexpr int kRefusedBeepHz = 200;
constexpr int kBeepMs = 100;

bool InPrintableSet(std::uint8_t c) {
  return (c >= 32 && c <= 126) || c >= 128;
}

std::string YearFileName(int year) {
  return std::to_string(year);
}

}  // namespace

std::optional<std::string> Diary::AskForWords() {
  auto& c = con();
  EraseInsertLabel(c);
  std::string typed = search_words_;
  // The words of the last search stand in the prompt: Enter takes them, Backspace edits them,
  // and a character typed first begins new ones.
  bool kept = !typed.empty();
  const auto show = [&] {
    ClearStatusSlot(c);
    const std::string_view text = typed;
    DrawStatusText(c, kPromptX,
                   typed.empty() ? kWordsPlaceholder
                                 : text.substr(text.size() - std::min(text.size(), kPromptCells)));
  };
  show();
  for (;;) {
    const std::uint8_t key = c.ReadKey();
    if (key == keys::kExtended) {
      c.ReadKey();  // no extended key types anything here
      continue;
    }
    if (key == keys::kEsc) break;
    if (key == keys::kEnter) {
      ClearStatusSlot(c);
      if (storage::SplitWords(typed).empty()) return std::nullopt;
      return typed;
    }
    if (key == keys::kBackspace) {
      if (!typed.empty()) typed.pop_back();
    } else if (InPrintableSet(key)) {
      if (kept) typed.clear();
      if (typed.size() >= kWordsMax) {
        Beep(kRefusedBeepHz, kBeepMs);
        continue;
      }
      typed += static_cast<char>(key);
    } else {
      continue;
    }
    kept = false;
    show();
  }
  ClearStatusSlot(c);
  return std::nullopt;
}

std::optional<Diary::FoundLine> Diary::FindWordsAfterShownDay(
    const storage::WordSearch& words) const {
  // The rest of the month held, as it stands in memory with its edits.
  const int last = LastDayOfMonth(working_day_.month, working_day_.year);
  for (int d = BookDay() + 1; d <= last; ++d) {
    for (int line = 1; line <= storage::kLinesPerDay; ++line) {
      if (words.Matches(held_.Line(d, line).text))
        return FoundLine{d, working_day_.month, working_day_.year, line};
    }
  }
  // The later months from their year files: those of this year, then every later year up to
  // the last year the date entry takes.
  storage::YearReader reader;
  for (int year = working_day_.year; year <= calendar::kLastEntryYear; ++year) {
    const storage::Date from = year == working_day_.year
                                   ? storage::Date{year, working_day_.month + 1, 1}
                                   : storage::Date{year, 1, 1};
    if (from.month > 12) continue;
    const auto path = diary_folder_ / YearFileName(year);
    if (!files_.Exists(path)) continue;
    // A file that cannot be read is passed over: the search looks on in the next.
    const storage::YearContents& contents =
        reader.Read(files_, path, year, from, {year, 12, 31}, &words);
    // Only lines with the words are taken: the first day read is the day found.
    if (!contents.days.empty()) {
      const storage::Day& day = contents.days.front();
      return FoundLine{day.date.day, day.date.month, day.date.year, day.entries.front().line};
    }
  }
  return std::nullopt;
}

void Diary::SearchWords() {
  const auto typed = AskForWords();
  if (!typed) return;
  search_words_ = *typed;
  const storage::WordSearch words(storage::SplitWords(*typed));
  const auto found = FindWordsAfterShownDay(words);
  if (found) {
    Beep(kFoundBeepHz, kBeepMs);
    const auto day = MakeWorkingDay(found->day, found->month, found->year);
    if (day && MoveToDay({*day, YearFileName(found->year)})) {
      // The line cursor goes to the line found.
      screen_.cursor_y = LineY(found->line);
      MoveLineCursor();
    }
  }
  Beep(kSearchEndBeepHz, kBeepMs);
}

void Diary::StepYear(int step) {
  const int year = working_day_.year + step;
  if (year < calendar::kFirstEntryYear || year > calendar::kLastEntryYear) {
    Beep(kRefusedBeepHz, kBeepMs);
    return;
  }
  // Only 29 February is missing in some years: it becomes the 28th.
  const int day = std::min<int>(working_day_.day, LastDayOfMonth(working_day_.month, year));
  const auto target = MakeWorkingDay(day, working_day_.month, year);
  if (!target || !MoveToDay({*target, YearFileName(year)})) return;
  Beep(kFoundBeepHz, kBeepMs);
  screen_.cursor_y = kFirstLineY;
  MoveLineCursor();
}

}  // namespace diary
