// SPDX-License-Identifier: MIT
#pragma once
// Dates as the console gives them, with the weekday worked out here.

#include "console/console.h"

namespace test_support {

// `day`.`month`.`year` with its weekday (0 = Sunday).
console::SystemDate Date(int day, int month, int year);
// The date as the number yyyymmdd, as the scripted console logs a date set.
int Yyyymmdd(const console::SystemDate& date);

}  // namespace test_support
