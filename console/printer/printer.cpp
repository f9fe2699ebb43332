// SPDX-License-Identifier: MIT
#include "console/printer/printer.h"

#include <utility>

namespace console {

// Sends bytes to the port first and copies those it accepted for the print command. The order is
// BeginJob, Write calls, EndJob; bytes written outside a job reach only the port.
Printer::Printer(std::filesystem::path lpt1, PrinterPort::QuitCheck quit_requested,
                 std::vector<std::string> print_command, std::chrono::milliseconds time_limit)
    : port_(std::move(lpt1), quit_requested), quit_requested_(std::move(quit_requested)) {
  if (!print_command.empty()) command_.emplace(std::move(print_command), time_limit);
}

basics::IoResult Printer::Write(std::string_view bytes) {
  const basics::IoResult result = port_.Write(bytes);
  if (result != basics::IoResult::kOk) {
    // One failed write spoils the copy until the next BeginJob, even if later writes succeed.
    job_whole_ = false;
    job_.clear();
  } else if (job_whole_ && command_) {
    job_.append(bytes);
  }
  return result;
}

void Printer::BeginJob() {
  job_.clear();
  job_whole_ = true;
}

basics::IoResult Printer::EndJob() {
  // Both members are reset before Run, which may throw QuitRequested, so no stale job remains.
  const bool whole = std::exchange(job_whole_, false);
  const std::string job = std::exchange(job_, {});
  if (!command_ || !whole) return basics::IoResult::kOk;
  return command_->Run(job, quit_requested_);
}

void Printer::TellFailuresTo(PrintCommand::FailureListener listener) {
  if (command_) command_->TellFailuresTo(std::move(listener));
}

}  // namespace console
