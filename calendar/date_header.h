// SPDX-License-Identifier: MIT
#pragma once
// The date header: the line above the day's lines that names the day, in German. The diary draws
// it; the export writes it above each day.

#include <string>

namespace calendar {

// "Donnerstag, 30.12.2100": the weekday (`weekday` 0 = Sunday), the day, the month (a blank in
// front below 10), the year, all without leading zeros.
std::string BuildDateHeader(int year, int month, int day, int weekday);

}  // namespace calendar
