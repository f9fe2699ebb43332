// SPDX-License-Identifier: MIT
#include "storage/month_book.h"

namespace storage {

// Empties all 31 days, including those a shorter month does not have.
void MonthBook::Clear() {
  for (auto& day : lines) {
    for (auto& line : day) {
      line.text.Clear();
      line.amount.Clear();
    }
  }
}

}  // namespace storage
