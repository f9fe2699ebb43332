// SPDX-License-Identifier: MIT
#pragma once
// The window console's printer: the port LPT1 and, when the configuration names one, the print
// command that gets a copy of every job that reached the port in full. The bytes of the job in
// progress are kept only while there is a command to give them to.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basics/io_result.h"
#include "console/printer/print_command.h"
#include "console/printer/printer_port.h"

namespace console {

class Printer {
 public:
  // `print_command` empty: none. `quit_requested` is asked while the port or the command keeps
  // the diary waiting.
  Printer(std::filesystem::path lpt1, PrinterPort::QuitCheck quit_requested,
          std::vector<std::string> print_command,
          std::chrono::milliseconds time_limit = PrintCommand::kTimeLimit);

  basics::IoResult Open() { return port_.Open(); }
  basics::IoResult Write(std::string_view bytes);
  basics::IoResult Close() { return port_.Close(); }

  void BeginJob();
  // Hands the job written since BeginJob to the print command, when there is one.
  basics::IoResult EndJob();

  // The print command's failures also go to `listener` (PrintCommand::TellFailuresTo).
  void TellFailuresTo(PrintCommand::FailureListener listener);

 private:
  PrinterPort port_;
  PrinterPort::QuitCheck quit_requested_;
  std::optional<PrintCommand> command_;
  std::string job_;
  bool job_whole_ = false;  // every write since BeginJob reached the port
};

}  // namespace console
