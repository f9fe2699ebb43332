// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/command_line.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <vector>

#include "basics/translation.h"
#include "diarix_version.h"
#include "tools/lpt2pdf/input_file.h"
#include "tools/lpt2pdf/job_title.h"
#include "tools/lpt2pdf/lpt2pdf.h"
#include "tools/lpt2pdf/output_file.h"

namespace lpt2pdf {

namespace {

namespace fs = std::filesystem;

// A run parses the words into Options, refuses combinations that make no sense, opens the input
// and renders it to one of three places: a scratch file handed to the print service, a scratch
// file copied to standard output, or a PDF file. Warnings follow, and emptying the input comes
// last, so a failure before that leaves the input as it was. Inner steps hand back error texts,
// empty for success; RunLpt2Pdf turns them into a message and the exit code.
constexpr const char* kUsage = basics::TrNoop(
    "Usage: lpt2pdf [OPTION]... [FILE]\n"
    "Renders what the diary sent to its printer port as a PDF of A4 pages. FILE is the diary's\n"
    "LPT1 file when none is named, - for standard input.\n"
    "  -o, --output=PDF     write the PDF there, - for standard output (by default it is\n"
    "                       written beside FILE, with the extension .pdf)\n"
    "      --print[=NAME]   print it through CUPS on printer NAME, or on the default printer,\n"
    "                       instead of writing a file\n"
    "      --clear          empty FILE once it is rendered (or printed), so the next run\n"
    "                       holds only what was printed after this one\n"
    "      --reset-ejects   a printer reset (ESC E) starts a new page, as on a LaserJet\n"
    "  -h, --help           show this text\n"
    "      --version        show the version\n");

// kPrint has to stay the lowest: the parser takes an optopt from kPrint up as a long option that
// was given a value it does not take. That is also why --help has a code of its own besides 'h'.
enum LongOnly { kPrint = 256, kClear, kResetEjects, kHelp, kVersion };

// Copies the whole of `from` (a scratch file) to `to`.
std::string CopyOut(int from, int to) {
  std::array<char, 64 * 1024> buffer{};
  off_t at = 0;
  for (;;) {
    // pread keeps its own position in `at`, so it does not matter that writing the PDF left the
    // descriptor at the end of the file.
    const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::strerror(errno);
    if (n == 0) return {};
    // `n` may be less than the buffer; only the bytes read are passed on, and the next read starts
    // behind them.
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(n)))
      return basics::Fill(basics::Tr("standard output: {1}"), {std::strerror(errno)});
    at += n;
  }
}

// Empties the port file once its first `rendered.size()` bytes are rendered, unless something
// was appended meanwhile: those bytes would be lost unprinted.
std::string EmptyInput(const fs::path& path, const InputFile& rendered) {
  // Opened without O_TRUNC, as the checks below must come before anything is lost. O_NONBLOCK
  // keeps the open from hanging if a pipe has taken the file's place.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return basics::Fill(basics::Tr("{1}: not emptied: {2}"), {path.string(), std::strerror(errno)});
  struct stat st {};
  std::string error;
  // Asks the open descriptor, not the path, so the file that is checked is also the one that is
  // emptied. Device and inode tell whether it is still the file that was rendered.
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode) || st.st_dev != rendered.device() ||
             st.st_ino != rendered.inode()) {
    error = basics::Tr("replaced while it was rendered");
  } else if (static_cast<std::uint64_t>(st.st_size) > rendered.size()) {
    // With 5000 bytes rendered and 5200 there now, 200 were never rendered. The file is left
    // whole, so the next run renders the old part again along with the new.
    error = basics::Tr("more was printed while it was rendered; run lpt2pdf again");
  } else if (::ftruncate(fd, 0) != 0) {
    error = std::strerror(errno);
  }
  ::close(fd);
  // The errno text was taken before close, which could have changed errno.
  return error.empty() ? error
                       : basics::Fill(basics::Tr("{1}: not emptied: {2}"), {path.string(), error});
}

}  // namespace

// Stops at the first error and judges each option alone; which options exclude each other is for
// RunLpt2Pdf to check.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  ParsedCommandLine parsed;
  Options& options = parsed.options;
  // getopt_long wants a program name first and null-terminated strings, which a string_view does
  // not promise, hence the copies. `words` must be complete before the pointers are taken, since a
  // growing vector moves its strings.
  std::vector<std::string> words{"lpt2pdf"};
  for (const auto argument : arguments) words.emplace_back(argument);
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  static const option kLong[] = {
      {"output", required_argument, nullptr, 'o'},
      {"print", optional_argument, nullptr, kPrint},
      {"clear", no_argument, nullptr, kClear},
      {"reset-ejects", no_argument, nullptr, kResetEjects},
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  // Zero makes glibc also drop what it remembers of an earlier scan.
  optind = 0;  // a fresh scan on every call
  opterr = 0;  // the messages are ours
  const int argc = static_cast<int>(words.size());
  // The word getopt_long just looked at, for a message.
  const auto offending = [&argv]() -> std::string {
    // An unknown short option is named by its letter, so "-hx" complains about -x. 'o' is left out
    // because its missing value may have been written as -o or --output; the word itself shows
    // which.
    if (optopt > 0 && optopt < 128 && optopt != 'o')
      return std::string("-") + static_cast<char>(optopt);
    // optind already points past the word. The cut at '=' turns "--clear=yes" into "--clear".
    const std::string word = argv[static_cast<std::size_t>(optind - 1)];
    return word.substr(0, word.find('='));
  };
  for (;;) {
    const int c = getopt_long(argc, argv.data(), ":o:h", kLong, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'o':
        // Copied into a string, as the text optarg points to ends with this function.
        options.output = optarg;
        break;
      case kPrint:
        options.print = true;
        // The name must be joined: "--print=laser" names a printer, while "--print laser" takes
        // laser as FILE. A later plain --print goes back to the default printer.
        options.printer = optarg ? optarg : "";
        break;
      case kClear:
        options.clear = true;
        break;
      case kResetEjects:
        options.stream.reset_ejects_page = true;
        break;
      case 'h':
      case kHelp:
        // Only noted: parsing goes on, so a wrong option after --help is still an error.
        options.help = true;
        break;
      case kVersion:
        options.version = true;
        break;
      case ':':
        parsed.error = basics::Fill(basics::Tr("option {1} needs a value"), {offending()});
        return parsed;
      default:
        // A known long option that was given a value it does not take sets optopt to its code.
        parsed.error = basics::Fill(optopt >= kPrint ? basics::Tr("option {1} takes no value")
                                                     : basics::Tr("unknown option '{1}'"),
                                    {offending()});
        return parsed;
    }
  }
  // getopt_long has moved the words that are not options behind them.
  for (int i = optind; i < argc; ++i) {
    // A lone "-" is no option to getopt_long and arrives here as a file name.
    if (options.input) {
      parsed.error = basics::Tr("one file at most");
      return parsed;
    }
    options.input = argv[static_cast<std::size_t>(i)];
  }
  return parsed;
}

int RunLpt2Pdf(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err,
               const Services& services) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  const Options& options = parsed.options;
  std::string usage_error = parsed.error;
  const bool from_stdin = options.input && *options.input == "-";
  // Help and version skip these checks, but an error from the parser still comes before them.
  if (usage_error.empty() && !options.help && !options.version) {
    if (options.print && options.output) {
      usage_error = basics::Tr("--print and --output exclude each other");
    } else if (from_stdin && options.clear) {
      usage_error = basics::Tr("--clear empties a file: it cannot be used with standard input");
    } else if (from_stdin && !options.output && !options.print) {
      // Without a FILE there is no place beside it for the PDF.
      usage_error =
          basics::Tr("standard input needs --output=PDF (- for standard output) or --print");
    }
  }
  if (!usage_error.empty()) {
    err << "lpt2pdf: " << usage_error << "\n"
        << basics::Fill(basics::Tr("Try '{1} --help' for more information.\n"), {"lpt2pdf"});
    return 2;
  }
  if (options.help) {
    out << basics::Tr(kUsage);
    return 0;
  }
  if (options.version) {
    out << "lpt2pdf (diarix) " << diarix::kVersion << "\n";
    return 0;
  }

  const auto fail = [&err](const std::string& message) {
    err << "lpt2pdf: " << message << "\n";
    return 1;
  };
  std::error_code ec;
  fs::path scratch = services.scratch_folder;
  // On failure this overload returns an empty path instead of throwing, and the next line falls
  // back to /tmp; `ec` itself is not needed.
  if (scratch.empty()) scratch = fs::temp_directory_path(ec);
  if (scratch.empty()) scratch = "/tmp";
  const fs::path input_path = options.input ? fs::path(*options.input) : DefaultInput();
  std::string error;
  const auto input = from_stdin ? InputFile::FromStream(services.stdin_fd, scratch, error)
                                : InputFile::Open(input_path, error);
  if (!input) return fail(error);
  // Tested before rendering, so a refusal comes before any page is printed. Without --clear such a
  // file is rendered like any other.
  if (options.clear && LooksLikeYearFile(input_path, input->size()))
    return fail(
        basics::Fill(basics::Tr("{1}: looks like a diary year file; --clear never empties one"),
                     {input_path.string()}));

  ConvertResult result;
  if (options.print) {
    // `job` has to stay in scope until submit returns, since the request hands over its path.
    auto job = CreateTempFile(scratch, "lpt2pdf-print", error);
    if (!job) return fail(error);
    result = RenderPdf(*input, job->fd(), job->path().string(), options.stream);
    // Leaving here keeps an incomplete PDF from being submitted.
    if (!result.ok()) return fail(result.error);
    // A job from the diary is named by the day or month it holds; a file of many by its name.
    std::string title = input_path.filename().string();
    // The file name would be just "-", so the input is read a second time and the title taken from
    // its content.
    if (from_stdin) {
      std::string bytes;
      input->Read([&bytes](std::string_view chunk) {
        bytes.append(chunk);
        return true;
      });
      title = JobTitle(bytes);
    }
    const PrintResult printed = services.submit(PrintRequest{options.printer, job->path(), title});
    if (!printed.ok()) return fail(printed.error);
    // {1} is the page count, which also picks singular or plural; the listed values start at {2}.
    // The printer comes from the result, which can name the default one when none was asked for.
    out << basics::FillCounted("{2}: {1} page sent to {3} (job {4})",
                               "{2}: {1} pages sent to {3} (job {4})", result.pages,
                               {title, printed.printer, std::to_string(printed.job_id)})
        << "\n";
  } else if (options.output && *options.output == "-") {
    // Rendered to a scratch file first, so a failed rendering puts nothing on standard output.
    auto pdf = CreateTempFile(scratch, "lpt2pdf-output", error);
    if (!pdf) return fail(error);
    // The open descriptor keeps the file usable without a name, and a run that is killed leaves
    // nothing behind. The print branch cannot do this, as it passes on a path.
    pdf->Unlink();
    result = RenderPdf(*input, pdf->fd(), basics::Tr("standard output"), options.stream);
    if (!result.ok()) return fail(result.error);
    // No page count is reported in this branch: standard output carries the PDF, and text would
    // end up in it.
    if (error = CopyOut(pdf->fd(), services.stdout_fd); !error.empty()) return fail(error);
  } else {
    const fs::path output = options.output ? fs::path(*options.output) : PdfPathBeside(input_path);
    result = WritePdfFile(*input, output, options.stream);
    if (!result.ok()) return fail(result.error);
    out << basics::FillCounted("{2}: {1} page", "{2}: {1} pages", result.pages, {output.string()})
        << "\n";
  }
  // Warnings do not change the exit code.
  for (const auto& warning : result.warnings)
    err << "lpt2pdf: " << input->name() << ": " << warning << "\n";
  // Reached only once the PDF was written, copied out or accepted as a print job. If emptying
  // fails, the run returns 1 although that output exists.
  if (options.clear) {
    if (error = EmptyInput(input_path, *input); !error.empty()) return fail(error);
  }
  return 0;
}

}  // namespace lpt2pdf
