// SPDX-License-Identifier: MIT
// F2: the total of the current day's amounts, then the total of the month from day 1 up to and
// including the current day, each on the status row until a key is pressed.

#include <string>

#include "basics/number_conversions.h"
#include "console/keys.h"
#include "diary/diary.h"
#include "diary/screen_layout.h"

namespace diary {
namespace {

constexpr int kTotalWidth = 10;
constexpr int kTotalDecimals = 2;
constexpr int kTotalCapacity = 10;

// Adds the amounts of `day`, line by line, to the running total, each sum rounded as the run
// time's reals are, so a total shows what the design shows. An amount that does not parse adds
// 0: ParseReal gives 0 with its error.
void AddAmounts(const storage::MonthBook& book, int day, double& total) {
  if (day < 1 || day > storage::kDaysInBook) return;
  for (int line = 1; line <= storage::kLinesPerDay; ++line)
    total = basics::AddReals(total, basics::ParseReal(book.Line(day, line).amount.view()).value);
}

// Shows `total` until a key is pressed, then removes it. An extended key is read whole, so its
// second byte never reaches the command loop.
void ShowUntilKey(console::DiaryConsole& con, double total) {
  const std::string text = basics::FormatFixed(total, kTotalWidth, kTotalDecimals, kTotalCapacity);
  // A total ends where the amounts above it end.
  DrawStatusText(con, AmountX(text), text);
  if (con.ReadKey() == console::keys::kExtended) con.ReadKey();
  EraseStatusText(con, AmountX(text), text);
}

}  // namespace

void Diary::ShowTotals() {
  auto& c = con();
  // The totals share the right end of the status row with the INSERT label, which stays away
  // until the next command draws it again.
  EraseInsertLabel(c);

  // Both totals are those of the working day, the day on the screen, also when midnight passes
  // while they are shown.
  const int day_shown = BookDay();
  double day_total = 0;
  AddAmounts(held_.Book(), day_shown, day_total);
  ShowUntilKey(c, day_total);

  double month_total = 0;
  for (int day = 1; day <= day_shown; ++day) AddAmounts(held_.Book(), day, month_total);
  ShowUntilKey(c, month_total);
}

}  // namespace diary
