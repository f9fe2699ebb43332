#include "diary/diary.h"

namespace diary {

void Diary::PrintDay() {}
void Diary::PrintMonth() {}

}  // namespace diary
