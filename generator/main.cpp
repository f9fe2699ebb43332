// SPDX-License-Identifier: MIT
// zefra: creates the empty YearFile of a year. Its only options are --help and --version; the
// drive and the year come from its dialogue.

#include <getopt.h>

#include <cstdio>
#include <string>

#include "basics/translation.h"
#include "console/terminal/terminal_console.h"
#include "diarix_version.h"
#include "generator/zefra.h"
#include "storage/drives.h"
#include "storage/file_system.h"

namespace {

constexpr const char* kUsage = basics::TrNoop(
    "Usage: zefra\n"
    "\n"
    "Asks for a drive letter and a four-digit year and writes the empty year file of\n"
    "that year; drive C is where diarix looks. The answers can come from a pipe:\n"
    "  printf 'c1991' | zefra\n"
    "\n"
    "  -h, --help      this text\n"
    "      --version   the version\n"
    "\n"
    "Exit status: 0 when the file was written, 2 for a wrong command line, else\n"
    "the DOS error number of the run-time error report (3: path not found).\n");

void SayWrong(const std::string& problem) {
  const std::string said =
      "zefra: " + problem + "\n" + basics::Fill(basics::Tr("Try '{1} --help'.\n"), {"zefra"});
  std::fputs(said.c_str(), stderr);
}

// -1: run the dialogue; otherwise the exit code of an answered or refused command line.
int AnswerCommandLine(int argc, char** argv) {
  enum { kVersionOption = 256 };
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, kVersionOption},
                                    {nullptr, 0, nullptr, 0}};
  opterr = 0;  // the messages are worded here
  for (;;) {
    const int c = getopt_long(argc, argv, "h", kOptions, nullptr);
    if (c == -1) break;
    if (c == 'h') {
      std::fputs(basics::Tr(kUsage), stdout);
      return 0;
    }
    if (c == kVersionOption) {
      std::printf("zefra (diarix) %s\n", diarix::kVersion);
      return 0;
    }
    const std::string option =
        optopt != 0 ? std::string("-") + static_cast<char>(optopt) : std::string(argv[optind - 1]);
    SayWrong(basics::Fill(basics::Tr("unknown option '{1}'"), {option}));
    return 2;
  }
  if (optind < argc) {
    SayWrong(basics::Fill(basics::Tr("unexpected argument '{1}'"), {argv[optind]}));
    return 2;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  basics::StartTranslation();
  if (const int answered = AnswerCommandLine(argc, argv); answered >= 0) return answered;
  const auto files = storage::MakePosixFileSystem();
  // The console goes before main returns, so the terminal is itself again when the shell
  // takes over and a run-time error report stays readable below the last screen.
  auto console = console::MakeTerminalConsole();
  std::string refused_year;
  const int exit_code =
      generator::RunZefra(*console, *files, storage::DrivesFolder(), &refused_year);
  console.reset();
  if (exit_code == generator::kExitRefusedYear && !refused_year.empty()) {
    const std::string said = basics::Fill(
        basics::Tr("zefra: the year \"{1}\" was refused (a year from 1583 on is needed); no file "
                   "was written"),
        {refused_year});
    std::fprintf(stderr, "%s\n", said.c_str());
  }
  return exit_code;
}
