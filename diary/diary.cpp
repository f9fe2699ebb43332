// SPDX-License-Identifier: MIT
#include "diary/diary.h"

#include <utility>

namespace diary {

// Members are initialised in the order the class declares them: held_ comes before diary_folder_,
// so it is given the path before the move empties the parameter.
Diary::Diary(console::DiaryConsole& console, storage::FileSystem& files,
             std::filesystem::path diary_folder, storage::Journal* journal)
    : console_(console),
      held_(files, diary_folder, journal),
      files_(files),
      diary_folder_(std::move(diary_folder)) {}

void Diary::SetReporter(std::function<void(std::string_view line)> reporter) {
  reporter_ = std::move(reporter);
}

void Diary::SetLogPath(std::filesystem::path log) {
  log_path_ = std::move(log);
}

void Diary::NoteRescuedBeforeStart(int lines, const std::filesystem::path& rescue_file) {
  CountRescued(lines, rescue_file);
}

// An empty function turns syncing off: SyncFolder then returns before drawing anything.
void Diary::SetSync(std::function<SyncOutcome()> sync) {
  sync_ = std::move(sync);
}

void Diary::Report(const std::string& line) {
  // Calling an empty std::function would throw std::bad_function_call.
  if (reporter_) reporter_(line);
}

}  // namespace diary
