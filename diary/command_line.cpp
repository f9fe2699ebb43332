// SPDX-License-Identifier: MIT
#include "diary/command_line.h"

#include <getopt.h>

#include <chrono>

#include "diarix_version.h"

namespace diary {

namespace {

constexpr std::string_view kUsage =
    "Usage: diarix [--date DAY] [--terminal]\n"
    "\n"
    "The diary and small-expense book: one day per screen, 14 lines of text with an\n"
    "amount each. Its year files are in $XDG_DATA_HOME/diarix/drive_c/diarix\n"
    "(~/.local/share/diarix/drive_c/diarix); zefra creates the file of a year.\n"
    "\n"
    "  -d, --date DAY  open on DAY (24.12.1990 or 1990-12-24) as if it were today;\n"
    "                  the computer's clock is not changed\n"
    "  -t, --terminal  run in the terminal instead of a window (also without a\n"
    "                  display, when standard input and output are a terminal)\n"
    "  -h, --help      this text\n"
    "      --version   the version\n"
    "\n"
    "Keys, files and exit status: man diarix (2: a wrong command line).\n";

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2100;

// The value of `text` when it is nothing but decimal digits (no sign, no blank).
std::optional<int> Digits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<StartDay> ParseStartDay(std::string_view text) {
  std::optional<int> year, month, day;
  if (text.size() == 10 && text[2] == '.' && text[5] == '.') {
    day = Digits(text.substr(0, 2));
    month = Digits(text.substr(3, 2));
    year = Digits(text.substr(6, 4));
  } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    year = Digits(text.substr(0, 4));
    month = Digits(text.substr(5, 2));
    day = Digits(text.substr(8, 2));
  }
  if (!year || !month || !day) return std::nullopt;
  if (*year < kFirstYear || *year > kLastYear) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{*year},
                                         std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  if (!date.ok()) return std::nullopt;
  return StartDay{static_cast<std::uint16_t>(*year), static_cast<std::uint16_t>(*month),
                  static_cast<std::uint16_t>(*day)};
}

CommandLine ParseCommandLine(int argc, char* const argv[]) {
  enum { kVersionOption = 256 };
  static const option kOptions[] = {{"date", required_argument, nullptr, 'd'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {"terminal", no_argument, nullptr, 't'},
                                    {"version", no_argument, nullptr, kVersionOption},
                                    {nullptr, 0, nullptr, 0}};
  CommandLine result;
  const auto wrong = [&result](std::string problem) {
    result.action = CommandLine::Action::kWrong;
    result.problem = std::move(problem);
    return result;
  };
  // 0 makes getopt start over; the leading ':' lets this code word the messages itself.
  optind = 0;
  opterr = 0;
  int option_index = 0;
  for (;;) {
    const int c = getopt_long(argc, argv, ":d:ht", kOptions, &option_index);
    if (c == -1) break;
    switch (c) {
      case 'd':
        result.start_day = ParseStartDay(optarg);
        if (!result.start_day)
          return wrong(std::string("--date takes an existing day from 1980 to 2100, "
                                   "as 24.12.1990 or 1990-12-24, not '") +
                       optarg + "'");
        break;
      case 'h':
        // Answered at once: nothing after it is looked at.
        result.action = CommandLine::Action::kHelp;
        return result;
      case 't':
        result.terminal = true;
        break;
      case kVersionOption:
        result.action = CommandLine::Action::kVersion;
        break;
      case ':':  // --date is the one option with a value
        return wrong("--date needs a day, as 24.12.1990 or 1990-12-24");
      default:
        // getopt names an unknown short option in optopt; a long one only by its place.
        if (optopt != 0)
          return wrong(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
        return wrong(std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  if (optind < argc) return wrong(std::string("unexpected argument '") + argv[optind] + "'");
  return result;
}

int AnswerCommandLine(const CommandLine& command_line, std::ostream& out, std::ostream& err) {
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      out << kUsage;
      return 0;
    case CommandLine::Action::kVersion:
      out << "diarix " << diarix::kVersion << "\n";
      return 0;
    case CommandLine::Action::kWrong:
      err << "diarix: " << command_line.problem << "\n"
          << "Try 'diarix --help'.\n";
      return 2;
    case CommandLine::Action::kRun:
      break;
  }
  return 0;
}

}  // namespace diary
