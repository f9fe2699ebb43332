// SPDX-License-Identifier: MIT
// lpt2pdf: the PDF it writes (checked with poppler's pdfinfo and pdftotext), where it writes and
// what it never replaces, the command line, printing through a stand-in for CUPS, and the real
// diarix printing a day into the LPT1 file that the real lpt2pdf then renders.

#include "tools/lpt2pdf/lpt2pdf.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lpt2pdf_fixtures.h"
#include "storage/year_file.h"
#include "tests/support/temporary_folder.h"
#include "tools/lpt2pdf/command_line.h"
#include "tools/lpt2pdf/job_title.h"
#include "tools/lpt2pdf/output_file.h"
#include "tools/lpt2pdf/pdf_output.h"

namespace lpt2pdf {
namespace {

using namespace fixtures;

// cairo and fontconfig keep font caches for the whole process: freed at its end, so the
// sanitizer's leak check sees only what the code under test leaks.
class FontCachesReleased : public ::testing::Environment {
 public:
  void TearDown() override { ReleaseFontCaches(); }
};
[[maybe_unused]] const auto* const kFontCaches =
    ::testing::AddGlobalTestEnvironment(new FontCachesReleased);

mode_t Mode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(Lpt2Pdf, WritesTheDaysPageWithUmlautsAndTheHeading) {
  const test_support::TemporaryFolder tmp("lpt2pdf");
  const fs::path input = tmp.path() / "LPT1";
  WriteFile(input,
            DayPrint("Sonntag, 4. 3.1990", {{"Wochenmarkt: K\x84se und Gr\x81nkohl", "   23.40"},
                                            {"Stra\xe1"
                                             "enbahn \x84\x94\x81\x8e\x99\x9a",
                                             "    2.50"}}));
  const fs::path output = tmp.path() / "LPT1.pdf";

  const ConvertResult result = ConvertToPdf(input, output);

  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.pages, 1);
  EXPECT_EQ(PdfPages(output), 1);
  const std::string text = PdfText(output, 1);
  EXPECT_NE(text.find("Sonntag, 4. 3.1990"), std::string::npos) << text;
  EXPECT_NE(text.find("Wochenmarkt: K\u00e4se und Gr\u00fcnkohl"), std::string::npos) << text;
  EXPECT_NE(text.find("Stra\u00dfenbahn \u00e4\u00f6\u00fc\u00c4\u00d6\u00dc"), std::string::npos)
      << text;
  EXPECT_NE(text.find("23.40"), std::string::npos) << text;
}

TEST(Lpt2Pdf, BreaksPagesWhereThePrinterWould) {
  const test_support::TemporaryFolder tmp("lpt2pdf");
  const fs::path input = tmp.path() / "LPT1";
  WriteFile(input, PlainLines(1, 130) + "\f" + "after the form feed\r\n");
  const fs::path output = tmp.path() / "LPT1.pdf";

  const ConvertResult result = ConvertToPdf(input, output);

  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(PdfPages(output), 4);  // 64 + 64 + 2, then the form feed's page
  const std::string second = PdfText(output, 2);
  EXPECT_NE(second.find("line 65"), std::string::npos) << second;
  EXPECT_NE(second.find("line 128"), std::string::npos) << second;
  EXPECT_EQ(second.find("line 64\n"), std::string::npos) << second;
  EXPECT_EQ(second.find("line 129"), std::string::npos) << second;
  EXPECT_NE(PdfText(output, 4).find("after the form feed"), std::string::npos);
}

TEST(Lpt2Pdf, FailuresLeaveNoPdf) {
  const test_support::TemporaryFolder tmp("lpt2pdf");
  const fs::path empty = tmp.path() / "empty";
  WriteFile(empty, kEsc + "E");  // a reset prints nothing
  const fs::path day = tmp.path() / "day";
  WriteFile(day, DayPrint("Montag, 5. 3.1990", {}));
  const fs::path fifo = tmp.path() / "fifo";  // nobody writes to it: opening must not wait
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    fs::path input, output;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"missing input", tmp.path() / "none", tmp.path() / "none.pdf", "no such file"},
      {"a device, not a file", "/dev/null", tmp.path() / "null.pdf", "not a file"},
      {"a FIFO, not a file", fifo, tmp.path() / "fifo.pdf", "not a file"},
      {"nothing printed", empty, tmp.path() / "empty.pdf", "nothing was printed"},
      // The missing folder is named, not the temporary file that could not be made in it.
      {"folder of the output missing", day, tmp.path() / "no" / "day.pdf", "/no: No such file"},
  };
  for (const auto& c : cases) {
    const ConvertResult result = ConvertToPdf(c.input, c.output);
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << c.what << ": " << result.error;
    EXPECT_EQ(result.error.find("XXXXXX"), std::string::npos) << c.what << ": " << result.error;
    EXPECT_FALSE(fs::exists(c.output)) << c.what;
  }
}

TEST(Lpt2Pdf, PdfBesideTheInput) {
  EXPECT_EQ(PdfPathBeside("/d/LPT1"), fs::path("/d/LPT1.pdf"));
  EXPECT_EQ(PdfPathBeside("/d/day.prn"), fs::path("/d/day.pdf"));
  EXPECT_EQ(PdfPathBeside("/d/day.pdf"), fs::path("/d/day.pdf.pdf"));  // never the input itself
}

// What lies at the output's name is never written through, and a year file is never replaced:
// each case fails, leaves what was there byte for byte, and leaves no temporary file behind.
TEST(Lpt2Pdf, NeverWritesOntoAYearFileOrThroughALink) {
  const test_support::TemporaryFolder tmp("lpt2pdf");
  const fs::path diary = tmp.path() / "diary";
  const fs::path port = tmp.path() / "port";
  fs::create_directories(diary);
  fs::create_directories(port);
  const fs::path input = port / "LPT1";
  WriteFile(input, DayPrint("Montag, 5. 3.1990", {{"Brot", "    1.00"}}));
  const std::string year(359660, '\0');
  const std::string leap_year(360640, 'y');
  WriteFile(diary / "1990", year);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;  // what is at the output's name
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a symlink to a year file",
       [&](const fs::path& out) { fs::create_symlink(diary / "1990", out); }, "symbolic link"},
      {"a dangling symlink", [&](const fs::path& out) { fs::create_symlink(diary / "none", out); },
       "symbolic link"},
      {"a file of a year's size", [&](const fs::path& out) { WriteFile(out, year); }, "year file"},
      {"a file of a leap year's size", [&](const fs::path& out) { WriteFile(out, leap_year); },
       "year file"},
      {"a folder", [&](const fs::path& out) { fs::create_directory(out); }, "not a regular file"},
      {"the input itself", [&](const fs::path& out) { fs::create_hard_link(input, out); },
       "the input itself"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path output = port / ("out" + std::to_string(n++) + ".pdf");
    c.plant(output);
    const auto before = fs::is_symlink(output)        ? fs::read_symlink(output).string()
                        : fs::is_regular_file(output) ? ReadFile(output)
                                                      : std::string("folder");
    const auto names = test_support::NamesIn(port);

    const ConvertResult result = ConvertToPdf(input, output);

    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << c.what << ": " << result.error;
    const auto after = fs::is_symlink(output)        ? fs::read_symlink(output).string()
                       : fs::is_regular_file(output) ? ReadFile(output)
                                                     : std::string("folder");
    EXPECT_EQ(after, before) << c.what;
    EXPECT_EQ(test_support::NamesIn(port), names) << c.what;
  }
  EXPECT_EQ(ReadFile(diary / "1990"), year);
  // A four-digit name is a year file's even where none is yet.
  const ConvertResult named = ConvertToPdf(input, diary / "1991");
  EXPECT_NE(named.error.find("year file"), std::string::npos) << named.error;
  EXPECT_FALSE(fs::exists(diary / "1991"));
}

// An old PDF is replaced whole, by a new file of mode 0600; a run that fails keeps the old one.
TEST(Lpt2Pdf, ReplacesAnOldPdfOnlyWithAWholeNewOne) {
  const test_support::TemporaryFolder tmp("lpt2pdf");
  const fs::path input = tmp.path() / "LPT1";
  const fs::path output = tmp.path() / "LPT1.pdf";
  WriteFile(output, "old");
  WriteFile(input, kEsc + "E");  // prints nothing
  EXPECT_FALSE(ConvertToPdf(input, output).ok());
  EXPECT_EQ(ReadFile(output), "old");

  WriteFile(input, std::string(640001, '\n'));  // 10,001 pages
  const ConvertResult too_long = ConvertToPdf(input, output);
  EXPECT_NE(too_long.error.find("more than 10000 pages"), std::string::npos) << too_long.error;
  EXPECT_EQ(ReadFile(output), "old");

  WriteFile(input, DayPrint("Montag, 5. 3.1990", {}));
  const ConvertResult done = ConvertToPdf(input, output);
  ASSERT_TRUE(done.ok()) << done.error;
  EXPECT_EQ(PdfPages(output), 1);
  EXPECT_EQ(Mode(output), 0600u);
  EXPECT_EQ(test_support::NamesIn(tmp.path()), (std::vector<std::string>{"LPT1", "LPT1.pdf"}));
}

// Small hostile streams kept as files (a data count of 1e30, heights and pitches far out of
// range, sequences cut off at the end, an overprinting loop): each renders to a valid PDF.
TEST(Lpt2Pdf, HostileInputsRenderCleanly) {
  const fs::path folder = fs::path(__FILE__).parent_path() / "lpt2pdf_inputs";
  const test_support::TemporaryFolder tmp("lpt2pdf");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++files;
    const fs::path output = tmp.path() / (entry.path().stem().string() + ".pdf");
    const ConvertResult result = ConvertToPdf(entry.path(), output);
    const std::string name = entry.path().filename().string();
    ASSERT_TRUE(result.ok()) << name << ": " << result.error;
    EXPECT_EQ(PdfPages(output), result.pages) << name;
    EXPECT_GE(result.pages, 1) << name;
    EXPECT_EQ(result.warnings.size(), name == "carriage_return_loop.prn" ? 1u : 0u) << name;
  }
  EXPECT_GT(files, 0) << folder;
}

TEST(Lpt2Pdf, YearFilesByNameOrSize) {
  struct Case {
    const char* name;
    std::optional<std::uintmax_t> size;
    bool year;
  };
  const std::vector<Case> cases = {
      {"1990", std::nullopt, true},   {"1990", 12, true},
      {"LPT1.pdf", 359660, true},     {"LPT1.pdf", 360640, true},
      {"LPT1.pdf", 359661, false},    {"LPT1.pdf", std::nullopt, false},
      {"19901", std::nullopt, false}, {"1990.pdf", std::nullopt, false},
      {"199a", std::nullopt, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LooksLikeYearFile(fs::path("/d") / c.name, c.size), c.year)
        << c.name << " " << c.size.value_or(0);
}

class Lpt2PdfCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old) saved_ = old;
    had_ = old != nullptr;
    ::setenv("XDG_DATA_HOME", tmp_.path().c_str(), 1);
    fs::create_directories(scratch_);
    services_.scratch_folder = scratch_;
    services_.submit = [this](const PrintRequest& request) {
      requests_.push_back(request);
      pages_sent_.push_back(PdfPages(request.pdf));
      PrintResult result = print_result_;
      if (result.printer.empty())
        result.printer = request.printer.empty() ? "Default" : request.printer;
      return result;
    };
  }
  void TearDown() override {
    if (had_) {
      ::setenv("XDG_DATA_HOME", saved_.c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }
  int Run(std::vector<std::string_view> arguments) {
    out_.str("");
    err_.str("");
    return RunLpt2Pdf(arguments, out_, err_, services_);
  }
  // Standard input from a pipe that holds `bytes`.
  void StdinFromPipe(std::string_view bytes) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_LT(bytes.size(), 60000u);  // fits the pipe's buffer
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds[1]);
    services_.stdin_fd = fds[0];
    stdin_pipe_ = fds[0];
  }
  ~Lpt2PdfCommandLine() override {
    if (stdin_pipe_ >= 0) ::close(stdin_pipe_);
  }
  fs::path Drives() const { return tmp_.path() / "diarix"; }

  const test_support::TemporaryFolder tmp_{"lpt2pdf"};
  fs::path scratch_ = tmp_.path() / "scratch";
  std::string saved_;
  bool had_ = false;
  int stdin_pipe_ = -1;
  Services services_;
  std::vector<PrintRequest> requests_;
  std::vector<int> pages_sent_;
  PrintResult print_result_{.job_id = 7, .printer = "", .error = ""};
  std::ostringstream out_, err_;
};

TEST_F(Lpt2PdfCommandLine, ReadsTheDiarysLpt1FileByDefault) {
  fs::create_directories(Drives());
  WriteFile(Drives() / "LPT1", DayPrint("Montag, 5. 3.1990", {{"Brot", "    1.00"}}));

  EXPECT_EQ(Run({}), 0) << err_.str();

  EXPECT_EQ(DefaultInput(), Drives() / "LPT1");
  EXPECT_EQ(PdfPages(Drives() / "LPT1.pdf"), 1);
  EXPECT_EQ(out_.str(), (Drives() / "LPT1.pdf").string() + ": 1 page\n");
}

// The usage errors, --help and --version: what goes where, and the exit code.
TEST_F(Lpt2PdfCommandLine, HelpVersionAndUsageErrors) {
  struct Case {
    std::vector<std::string_view> arguments;
    int status;
    const char* out;  // a part of standard output
    const char* err;  // a part of standard error
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, "Usage: lpt2pdf [OPTION]... [FILE]", ""},
      {{"-h", "--bogus"}, 2, "", "unknown option '--bogus'"},
      {{"file", "--help"}, 0, "--print[=NAME]", ""},
      {{"--version"}, 0, "lpt2pdf (diarix) 3.", ""},
      {{"--bogus"}, 2, "", "unknown option '--bogus'\nTry 'lpt2pdf --help'"},
      {{"-x"}, 2, "", "unknown option '-x'\nTry 'lpt2pdf --help'"},
      {{"-o"}, 2, "", "option -o needs a value"},
      {{"--output"}, 2, "", "option --output needs a value"},
      {{"--clear=yes"}, 2, "", "option --clear takes no value"},
      {{"--help=me"}, 2, "", "option --help takes no value"},
      {{"a", "b"}, 2, "", "one file at most"},
      {{"-"}, 2, "", "standard input needs --output"},
      {{"-", "--clear", "-o", "-"}, 2, "", "--clear empties a file"},
      {{"a", "--print", "-o", "x.pdf"}, 2, "", "exclude each other"},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const auto w : c.arguments) words += std::string(w) + " ";
    EXPECT_EQ(Run(c.arguments), c.status) << words << err_.str();
    EXPECT_NE(out_.str().find(c.out), std::string::npos) << words << out_.str();
    EXPECT_NE(err_.str().find(c.err), std::string::npos) << words << err_.str();
    if (c.status == 2) {
      EXPECT_EQ(out_.str(), "") << words;
    } else {
      EXPECT_EQ(err_.str(), "") << words;
    }
  }
  // Nothing was made.
  EXPECT_TRUE(test_support::NamesIn(tmp_.path()) == std::vector<std::string>{"scratch"});
}

TEST_F(Lpt2PdfCommandLine, OutputFileOptionsInAnyOrder) {
  const fs::path named = tmp_.path() / "print.prn";
  WriteFile(named, DayPrint("Montag, 5. 3.1990", {}));
  const std::string named_text = named.string();
  const std::string odd = (tmp_.path() / "-odd.pdf").string();
  const std::string equals = "--output=" + (tmp_.path() / "eq.pdf").string();

  EXPECT_EQ(Run({"--reset-ejects", named_text}), 0) << err_.str();
  EXPECT_EQ(PdfPages(tmp_.path() / "print.pdf"), 2);  // the reset ejected the heading's page
  EXPECT_EQ(Run({named_text}), 0) << err_.str();
  EXPECT_EQ(PdfPages(tmp_.path() / "print.pdf"), 1);
  EXPECT_EQ(Run({equals, named_text}), 0) << err_.str();
  EXPECT_EQ(PdfPages(tmp_.path() / "eq.pdf"), 1);
  EXPECT_EQ(Run({named_text, "-o", odd}), 0) << err_.str();
  EXPECT_EQ(PdfPages(odd), 1);
  // After --, a word that starts with - is the file.
  fs::copy_file(named, tmp_.path() / "-job");
  const fs::path cwd = fs::current_path();
  fs::current_path(tmp_.path());
  EXPECT_EQ(Run({"-o", "dashed.pdf", "--", "-job"}), 0) << err_.str();
  fs::current_path(cwd);
  EXPECT_EQ(PdfPages(tmp_.path() / "dashed.pdf"), 1);

  EXPECT_EQ(Run({}), 1);  // no LPT1 in the drives folder
  EXPECT_NE(err_.str().find("LPT1: no such file"), std::string::npos) << err_.str();
}

// `lpt2pdf - -o - < job`: a pipe in, the PDF out on standard output and nothing else there.
TEST_F(Lpt2PdfCommandLine, StandardInputToStandardOutput) {
  StdinFromPipe(DayPrint("Sonntag, 4. 3.1990", {{"K\x84se", "   12.50"}}));
  const fs::path pdf = tmp_.path() / "stdout.pdf";
  const int fd = ::open(pdf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  services_.stdout_fd = fd;

  const int status = Run({"-", "-o", "-"});
  ::close(fd);

  EXPECT_EQ(status, 0) << err_.str();
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(PdfPages(pdf), 1);
  EXPECT_NE(PdfText(pdf, 1).find("K\u00e4se"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(scratch_));  // the scratch copies are gone
}

// --clear empties the port file after a render that succeeded, and only then; never a year file.
TEST_F(Lpt2PdfCommandLine, ClearEmptiesThePortFileAfterASuccess) {
  fs::create_directories(Drives());
  const fs::path lpt1 = Drives() / "LPT1";
  const std::string day = DayPrint("Montag, 5. 3.1990", {{"Brot", "    1.00"}});

  WriteFile(lpt1, kEsc + "E");  // prints nothing: kept
  EXPECT_EQ(Run({"--clear"}), 1);
  EXPECT_EQ(ReadFile(lpt1), kEsc + "E");

  WriteFile(lpt1, day);
  fs::create_symlink("/dev/null", Drives() / "refused.pdf");
  EXPECT_EQ(Run({"--clear", "-o", (Drives() / "refused.pdf").string()}), 1);  // output refused
  EXPECT_EQ(ReadFile(lpt1), day);

  EXPECT_EQ(Run({"--clear"}), 0) << err_.str();
  EXPECT_EQ(PdfPages(Drives() / "LPT1.pdf"), 1);
  EXPECT_TRUE(fs::exists(lpt1));
  EXPECT_EQ(fs::file_size(lpt1), 0u);

  const fs::path year = tmp_.path() / "1990";
  const std::string year_bytes = "Brot" + std::string(359656, '\0');
  WriteFile(year, year_bytes);
  EXPECT_EQ(Run({"--clear", year.string(), "-o", (tmp_.path() / "y.pdf").string()}), 1);
  EXPECT_NE(err_.str().find("never empties"), std::string::npos) << err_.str();
  EXPECT_EQ(ReadFile(year), year_bytes);
}

// --print renders into a scratch file, hands it to the print service, and removes it; a print
// that fails is a message and exit 1, and --clear then keeps the port file.
TEST_F(Lpt2PdfCommandLine, PrintHandsThePdfToThePrintService) {
  fs::create_directories(Drives());
  const fs::path lpt1 = Drives() / "LPT1";
  const std::string day = DayPrint("Montag, 5. 3.1990", {{"Brot", "    1.00"}});
  WriteFile(lpt1, day);

  EXPECT_EQ(Run({"--print"}), 0) << err_.str();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].printer, "");
  EXPECT_EQ(requests_[0].title, "LPT1");
  EXPECT_EQ(pages_sent_[0], 1);
  EXPECT_EQ(out_.str(), "LPT1: 1 page sent to Default (job 7)\n");
  EXPECT_FALSE(fs::exists(Drives() / "LPT1.pdf"));  // printing writes no file

  StdinFromPipe(day + day);
  EXPECT_EQ(Run({"--print=Office", "-"}), 0) << err_.str();
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[1].printer, "Office");
  EXPECT_EQ(requests_[1].title, "diarix 5.3.1990");  // a job from the diary: the day it holds
  EXPECT_EQ(pages_sent_[1], 1);                      // two days fit one page

  print_result_ = PrintResult{.job_id = 0, .printer = "Office", .error = "printer Office: gone"};
  EXPECT_EQ(Run({"--print=Office", "--clear"}), 1);
  EXPECT_NE(err_.str().find("printer Office: gone"), std::string::npos) << err_.str();
  EXPECT_EQ(ReadFile(lpt1), day);
  EXPECT_TRUE(fs::is_empty(scratch_));
}

// A job in the queue is named by what it holds: a day, a month, or neither. The headings are
// found by the large font they are printed in, so a typed date in a line counts for nothing.
TEST(JobTitle, NamesTheDayOrTheMonthAJobHolds) {
  const std::string day = DayPrint("Montag, 24.12.1990", {{"Montag, 3.12.1990", "    1.00"}});
  const std::string march_5 = DayPrint("Montag, 5. 3.1990", {{"Brot", "    1.00"}});
  const std::string march_6 = DayPrint("Dienstag, 6. 3.1990", {});
  const std::string april_1 = DayPrint("Sonntag, 1. 4.1990", {});
  const struct {
    std::string job;
    const char* title;
  } cases[] = {
      {day, "diarix 24.12.1990"},           {march_5, "diarix 5.3.1990"},
      {march_5 + march_6, "diarix 3.1990"}, {march_5 + april_1, "diarix"},
      {"plain text\r\n", "diarix"},         {"", "diarix"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(JobTitle(c.job), c.title);
  }
}

// The real libcups with no print service to reach: a message, no job, and no crash.
TEST(CupsPrintJob, WithoutAPrintServiceEachRequestIsAMessage) {
  const test_support::TemporaryFolder tmp("lpt2pdf");
  ::setenv("CUPS_SERVER", (tmp.path() / "no-cups.sock").c_str(), 1);
  WriteFile(tmp.path() / "job.pdf", "%PDF-1.4\n");
  for (const std::string printer : {"", "Office"}) {
    const PrintResult result = SubmitToCups(PrintRequest{printer, tmp.path() / "job.pdf", "job"});
    EXPECT_FALSE(result.ok()) << printer;
    EXPECT_EQ(result.job_id, 0) << printer;
    EXPECT_NE(result.error.find("cannot be reached"), std::string::npos) << result.error;
  }
  ::unsetenv("CUPS_SERVER");
}

// The real program in a shell pipe, as a print command runs it.
TEST(RealLpt2pdf, RendersAPipeOntoAPipe) {
  const char* binary_dir = std::getenv("DIARIX_BINARY_DIR");
  ASSERT_NE(binary_dir, nullptr);
  const test_support::TemporaryFolder tmp("lpt2pdf");
  WriteFile(tmp.path() / "job", DayPrint("Dienstag, 6. 3.1990", {{"Miete", " -650.00"}}));
  int status = -1;
  const std::string text =
      Capture("cat " + Quoted(tmp.path() / "job") + " | " +
                  Quoted(fs::path(binary_dir) / "lpt2pdf") + " - -o - | pdftotext -layout - -",
              &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(text.find("Dienstag, 6. 3.1990"), std::string::npos) << text;
  EXPECT_NE(text.find("-650.00"), std::string::npos) << text;
}

// --- the real programs ---

// The real diarix under X (faketime puts it on Sunday, 4 March 1990) on a year made by the real
// zefra: F3, then Esc Esc. The LPT1 file must hold the day print byte for byte, and the real
// lpt2pdf must render it. Registered by lpt2pdf.cmake as the test labelled real.
TEST(RealPrograms, DiarixPrintsADayThatLpt2pdfRenders) {
  if (!std::getenv("DIARIX_REAL_TESTS")) GTEST_SKIP() << "runs as tools.real_print_day";
  const char* binary_dir = std::getenv("DIARIX_BINARY_DIR");
  ASSERT_NE(binary_dir, nullptr);
  const fs::path bin(binary_dir);
  const test_support::TemporaryFolder tmp("lpt2pdf");
  const fs::path year_file = tmp.path() / "diarix" / "drive_c" / "diarix" / "1990";

  int status = -1;
  Capture("printf 'c1990' | XDG_DATA_HOME=" + Quoted(tmp.path()) + " " + Quoted(bin / "zefra") +
              " >/dev/null 2>&1",
          &status);
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(fs::exists(year_file));
  {
    std::fstream io(year_file, std::ios::binary | std::ios::in | std::ios::out);
    const auto put = [&io](int line, std::string_view text, std::string_view amount) {
      io.seekp(static_cast<std::streamoff>(storage::RecordNumber(4, 3, 1990, line)) *
               static_cast<std::streamoff>(storage::kRecordSize));
      const auto record = storage::FormRecord(text, amount);
      io.write(reinterpret_cast<const char*>(record.data()),
               static_cast<std::streamsize>(record.size()));
    };
    put(1, "Wochenmarkt: K\x84se und Gr\x81nkohl", "23.4");
    put(3, "Miete", "-650");
    put(4, "", "0");
  }

  const std::string script =
      "export XDG_DATA_HOME=" + Quoted(tmp.path()) +
      "\n"
      "FAKETIME_DONT_FAKE_MONOTONIC=1 SDL_AUDIODRIVER=dummy faketime -f '@1990-03-04 10:00:00' " +
      Quoted(bin / "diarix") +
      " &\n"
      "pid=$!\n"
      "window=$(timeout 20 xdotool search --sync --name '^Diarix$' | head -n 1) ||"
      " { kill $pid; exit 3; }\n"
      "sleep 4\n"
      "xdotool key --window \"$window\" F3\n"
      "sleep 1\n"
      "xdotool key --window \"$window\" Escape\n"
      "sleep 0.3\n"
      "xdotool key --window \"$window\" Escape\n"
      "timeout 20 tail --pid=$pid -f /dev/null || { kill $pid; exit 4; }\n"
      "wait $pid\n";
  const fs::path script_file = tmp.path() / "print-day.sh";
  WriteFile(script_file, script);
  const std::string log = Capture("bash " + Quoted(script_file) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << "3: no diarix window, 4: diarix did not end, else its exit code\n" << log;

  const fs::path lpt1 = tmp.path() / "diarix" / "LPT1";
  EXPECT_EQ(ReadFile(lpt1),
            DayPrint("Sonntag, 4. 3.1990", {{"Wochenmarkt: K\x84se und Gr\x81nkohl", "   23.40"},
                                            {"", ""},
                                            {"Miete", " -650.00"},
                                            {"", ""}}));

  Capture(Quoted(bin / "lpt2pdf") + " " + Quoted(lpt1) + " >/dev/null 2>&1", &status);
  ASSERT_EQ(status, 0);
  const fs::path pdf = tmp.path() / "diarix" / "LPT1.pdf";
  EXPECT_EQ(PdfPages(pdf), 1);
  const std::string text = PdfText(pdf, 1);
  EXPECT_NE(text.find("Sonntag, 4. 3.1990"), std::string::npos) << text;
  EXPECT_NE(text.find("K\u00e4se und Gr\u00fcnkohl"), std::string::npos) << text;
}

}  // namespace
}  // namespace lpt2pdf
