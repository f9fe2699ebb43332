// SPDX-License-Identifier: MIT
#pragma once
// The title a print job gets in the printer's queue, from what it holds: the diary's day print
// is "diarix 24.12.1990", its month print "diarix 12.1990"; anything else "diarix".

#include <string>
#include <string_view>

namespace lpt2pdf {

// `job`: the bytes the diary printed. Its days are found by their headings, the only lines the
// diary prints in the large font (ESC (s72V), which no typed text can hold.
std::string JobTitle(std::string_view job);

}  // namespace lpt2pdf
