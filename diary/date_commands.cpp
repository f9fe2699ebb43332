#include "diary/diary.h"

namespace diary {

void Diary::NextDay() {}
void Diary::PreviousDay() {}
bool Diary::DateEntry() { return true; }
void Diary::Search() {}
int Diary::LastDayOfMonth(int, int) { return 31; }

}  // namespace diary
