// SPDX-License-Identifier: MIT
#include "diary/command_line.h"

#include <getopt.h>

#include "basics/translation.h"
#include "calendar/day_text.h"
#include "diarix_version.h"

namespace diary {

namespace {

// Turns the program's arguments into a CommandLine and answers those that only ask for text.
// ParseCommandLine reads the options with getopt_long, passes a day through ParseStartDay and puts
// a message in the result when something is wrong. AnswerCommandLine then prints the help, the
// version or that message and gives the exit status. The usage text is only marked for translation
// here and translated when it is printed.
constexpr const char* kUsage = basics::TrNoop(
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
    "Keys, files and exit status: man diarix (2: a wrong command line).\n");

}  // namespace

std::optional<StartDay> ParseStartDay(std::string_view text) {
  const auto day = calendar::ParseDayText(text);
  if (!day) return std::nullopt;
  return StartDay{static_cast<std::uint16_t>(day->year), static_cast<std::uint16_t>(day->month),
                  static_cast<std::uint16_t>(day->day)};
}

CommandLine ParseCommandLine(int argc, char* const argv[]) {
  // Above any char value, so this option cannot be taken for a short letter.
  enum { kVersionOption = 256 };
  static const option kOptions[] = {{"date", required_argument, nullptr, 'd'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {"terminal", no_argument, nullptr, 't'},
                                    {"version", no_argument, nullptr, kVersionOption},
                                    {nullptr, 0, nullptr, 0}};
  CommandLine result;
  // Returns a copy of the result, so options read before the wrong one stay in it.
  const auto wrong = [&result](std::string problem) {
    result.action = CommandLine::Action::kWrong;
    result.problem = std::move(problem);
    return result;
  };
  // 0 makes getopt start over; the leading ':' lets this code word the messages itself.
  optind = 0;
  // Keeps getopt from printing its own messages to standard error.
  opterr = 0;
  int option_index = 0;
  for (;;) {
    const int c = getopt_long(argc, argv, ":d:ht", kOptions, &option_index);
    if (c == -1) break;
    switch (c) {
      case 'd':
        // A later --date replaces an earlier one, but the first that does not parse ends the
        // reading.
        result.start_day = ParseStartDay(optarg);
        if (!result.start_day)
          return wrong(basics::Fill(basics::Tr("--date takes an existing day from 1980 to 2100, "
                                               "as 24.12.1990 or 1990-12-24, not '{1}'"),
                                    {optarg}));
        break;
      case 'h':
        // Answered at once: nothing after it is looked at.
        result.action = CommandLine::Action::kHelp;
        return result;
      case 't':
        result.terminal = true;
        break;
      case kVersionOption:
        // Unlike with help, the reading goes on: --version --help gives the help, and --version x
        // is a wrong command line.
        result.action = CommandLine::Action::kVersion;
        break;
      case ':':  // --date is the one option with a value
        return wrong(basics::Tr("--date needs a day, as 24.12.1990 or 1990-12-24"));
      default:
        // getopt names an unknown short option in optopt; a long one only by its place.
        if (optopt != 0)
          return wrong(basics::Fill(basics::Tr("unknown option '{1}'"),
                                    {std::string("-") + static_cast<char>(optopt)}));
        // getopt has already stepped past the option, so it stands one before optind.
        return wrong(basics::Fill(basics::Tr("unknown option '{1}'"), {argv[optind - 1]}));
    }
  }
  // GNU getopt by default moves other arguments behind the options: in x --terminal the option is
  // still read, then x is refused.
  if (optind < argc)
    return wrong(basics::Fill(basics::Tr("unexpected argument '{1}'"), {argv[optind]}));
  return result;
}

int AnswerCommandLine(const CommandLine& command_line, std::ostream& out, std::ostream& err) {
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      out << basics::Tr(kUsage);
      return 0;
    case CommandLine::Action::kVersion:
      out << "diarix " << diarix::kVersion << "\n";
      return 0;
    case CommandLine::Action::kWrong:
      err << "diarix: " << command_line.problem << "\n"
          << basics::Fill(basics::Tr("Try '{1} --help'.\n"), {"diarix"});
      return 2;
    case CommandLine::Action::kRun:
      break;
  }
  // Nothing is printed for kRun, and help gives 0 too, so only the action tells the caller whether
  // to go on.
  return 0;
}

}  // namespace diary
