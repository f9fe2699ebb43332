// SPDX-License-Identifier: MIT
#include "diary/diary.h"

#include <utility>

namespace diary {

Diary::Diary(console::DiaryConsole& console, storage::FileSystem& files,
             std::filesystem::path diary_folder)
    : console_(console), files_(files), diary_folder_(std::move(diary_folder)) {}

}  // namespace diary
