// SPDX-License-Identifier: MIT
#pragma once
// A month as the diary's messages name it ("March 1990"), in the user's language.

#include <string>

namespace diary {

// The name of month 1..12; another number as "month 13".
std::string MonthName(int month);

// The month's name and its year.
std::string MonthAndYear(int month, int year);

}  // namespace diary
