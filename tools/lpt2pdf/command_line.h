// SPDX-License-Identifier: MIT
#pragma once
// The lpt2pdf program: its command line and what a run does with it.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/lpt2pdf/print_job.h"
#include "tools/lpt2pdf/printer_stream.h"

namespace lpt2pdf {

struct Options {
  bool help = false;
  bool version = false;
  std::optional<std::string> input;   // "-": standard input; none: the diary's LPT1
  std::optional<std::string> output;  // "-": standard output; none: beside the input
  bool print = false;
  std::string printer;  // empty: the default printer
  bool clear = false;
  StreamOptions stream;
};

struct ParsedCommandLine {
  Options options;
  std::string error;  // a bad command line, empty when none
};

// getopt_long's rules: options and the file in any order, `--opt=value`, `--` ends the options.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// What a run takes from its process; tests put their own in.
struct Services {
  int stdin_fd = 0;
  int stdout_fd = 1;
  SubmitPrintJob submit = SubmitToCups;
  std::filesystem::path scratch_folder;  // for standard input and print jobs; empty: $TMPDIR
};

// The program. Returns the exit code: 0 done, 1 failed, 2 bad command line.
int RunLpt2Pdf(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err,
               const Services& services = {});

}  // namespace lpt2pdf
