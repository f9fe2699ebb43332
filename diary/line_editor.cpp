#include "diary/diary.h"

namespace diary {

void Diary::EditLine() {}

}  // namespace diary
