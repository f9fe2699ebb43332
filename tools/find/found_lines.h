// SPDX-License-Identifier: MIT
#pragma once
// What diarix-find asks of a line: the words of its Text, its amount within a range, its day on
// the day and month asked for. A line is found when it meets every part asked for.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/word_search.h"
#include "storage/year_reader.h"

namespace diarix_find {

// An amount from `min` up to `max`, both included; an end left out is open.
struct AmountRange {
  std::optional<double> min;
  std::optional<double> max;
};

// A day and month of every year. 29 February is 28 February in a common year, so that the day
// comes up every year.
struct DayOfYear {
  int day = 0;
  int month = 0;
};

struct Wanted {
  std::optional<storage::WordSearch> words;
  std::optional<AmountRange> amount;
  std::optional<DayOfYear> on_this_day;
  bool unfindable = false;  // a word no year file can hold: nothing is found
};

// "MIN..MAX", "MIN..", "..MAX" or "..": numbers with a point or a comma, a minus allowed.
std::optional<AmountRange> ParseAmountRange(std::string_view text);
// "TT.MM" (24.12, also 1.5): a day that some year has, 29.02 included.
std::optional<DayOfYear> ParseDayOfYear(std::string_view text);

bool IsOnDay(const storage::Date& date, DayOfYear wanted);
bool LineFound(const Wanted& wanted, const storage::Entry& entry);

// The amount as the day screen shows it: the diary's number with two decimals, without the
// blanks it is aligned by; empty for a line without an amount.
std::string ShownAmount(const storage::Entry& entry);

}  // namespace diarix_find
