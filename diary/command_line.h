// SPDX-License-Identifier: MIT
#pragma once
// diarix's command line: --help, --version, --date DAY and --terminal. Parsed before anything else
// runs, so asking for help or giving a wrong option opens no window and touches no file.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace diary {

// A day the diary opens on instead of today, as a date the offset clock can take.
struct StartDay {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day = 0;
};

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kWrong };
  Action action = Action::kRun;
  std::optional<StartDay> start_day;
  bool terminal = false;  // the terminal's screen, not a window
  std::string problem;    // what was wrong, for kWrong
};

// TT.MM.JJJJ (24.12.1990) or JJJJ-MM-TT (1990-12-24), a day that exists in the years the date
// entry takes (1980 to 2100).
std::optional<StartDay> ParseStartDay(std::string_view text);

// getopt_long over argv; may be called more than once (tests), each call starts afresh.
CommandLine ParseCommandLine(int argc, char* const argv[]);

// For every action but kRun: writes the usage or the version to `out`, or the problem and a hint
// at --help to `err`, and returns the exit code (0, or 2 for a wrong command line).
int AnswerCommandLine(const CommandLine& command_line, std::ostream& out, std::ostream& err);

}  // namespace diary
