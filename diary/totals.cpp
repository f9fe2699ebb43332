#include "diary/diary.h"

namespace diary {

void Diary::ShowTotals() {}

}  // namespace diary
