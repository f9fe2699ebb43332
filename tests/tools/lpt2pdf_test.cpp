// SPDX-License-Identifier: MIT
// lpt2pdf: reading the printer stream, placing it on A4 pages, the PDF it writes (checked with
// poppler's pdfinfo and pdftotext), the command line, and the real diarix printing a day into
// the LPT1 file that the real lpt2pdf then renders.

#include "tools/lpt2pdf/lpt2pdf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "storage/year_file.h"
#include "tools/lpt2pdf/page_layout.h"
#include "tools/lpt2pdf/pdf_output.h"
#include "tools/lpt2pdf/printer_stream.h"

namespace lpt2pdf {
namespace {

namespace fs = std::filesystem;

// cairo and fontconfig keep font caches for the whole process: freed at its end, so the
// sanitizer's leak check sees only what the code under test leaks.
class FontCachesReleased : public ::testing::Environment {
 public:
  void TearDown() override { ReleaseFontCaches(); }
};
[[maybe_unused]] const auto* const kFontCaches =
    ::testing::AddGlobalTestEnvironment(new FontCachesReleased);

const std::string kEsc = "\x1b";
const std::string kHeadingPrefix = kEsc + "(s1H " + kEsc + "(s72V" + std::string(10, ' ');

// The diary's day print: empty line, heading, 79 dashes, the 14 lines (a reset before line 2),
// 79 dashes. `lines` are (Text, amount as printed); missing lines are empty.
std::string DayPrint(std::string_view header,
                     const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string out = "\r\n" + kHeadingPrefix + std::string(header) + "\r\n";
  out += std::string(79, '-') + "\r\n";
  for (std::size_t i = 0; i < 14; ++i) {
    if (i == 1) out += kEsc + "E\r\n";
    const std::string text = i < lines.size() ? lines[i].first : "";
    const std::string amount = i < lines.size() ? lines[i].second : "";
    out += text + std::string(63 - text.size(), ' ') + "     " + amount + "\r\n";
  }
  return out + std::string(79, '-') + "\r\n";
}

std::vector<PrintedLine> Lines(const std::vector<StreamItem>& items) {
  std::vector<PrintedLine> lines;
  for (const auto& item : items)
    if (item.kind == StreamItem::Kind::kLine) lines.push_back(item.line);
  return lines;
}

int Ejects(const std::vector<StreamItem>& items) {
  int n = 0;
  for (const auto& item : items) n += item.kind == StreamItem::Kind::kPageEject ? 1 : 0;
  return n;
}

// --- reading the stream ---

TEST(PrinterStream, HeadingFontLastsUntilTheReset) {
  const auto items = ParsePrinterStream(DayPrint("Sonntag, 4. 3.1990", {{"Brot", "   12.50"}}));
  const auto lines = Lines(items);
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(Ejects(items), 0);
  EXPECT_TRUE(lines[0].segments.empty());  // the empty line before the heading
  EXPECT_EQ(lines[1].PlainText(), std::string(11, ' ') + "Sonntag, 4. 3.1990");
  // Heading, rule and line 1 come before the reset: all in the large font.
  for (int i : {1, 2, 3}) {
    EXPECT_TRUE(lines[i].HasFont(FontKind::kHeading)) << i;
    EXPECT_FALSE(lines[i].HasFont(FontKind::kText)) << i;
  }
  EXPECT_EQ(lines[1].segments[0].runs.back().requested_pt, 72);
  EXPECT_EQ(lines[3].PlainText().substr(0, 4), "Brot");
  EXPECT_TRUE(lines[4].segments.empty());  // the reset line
  for (std::size_t i = 5; i < lines.size(); ++i) {
    EXPECT_FALSE(lines[i].HasFont(FontKind::kHeading)) << i;
    EXPECT_TRUE(lines[i].HasFont(FontKind::kText)) << i;
  }
}

TEST(PrinterStream, ControlBytesAndCodePage) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // PlainText of each line
    int ejects;
  };
  const std::vector<Case> cases = {
      {"code page 437",
       "K\x84se \x94l Gr\x81\xe1"
       "e \x8e\x99\x9a \xc4\xb3\xda \x7f",
       {"K\u00e4se \u00f6l Gr\u00fc\u00dfe \u00c4\u00d6\u00dc \u2500\u2502\u250c \u2302"},
       0},
      {"unprinted control bytes dropped",
       std::string("a\x07"
                   "b\x00"
                   "c",
                   5),
       {"abc"},
       0},
      {"line feed alone ends a line", "a\nb\r\nc", {"a", "b", "c"}, 0},
      {"no extra line after the last line end", "a\r\n", {"a"}, 0},
      {"form feed ends the line and ejects", "a\fb", {"a", "b"}, 1},
      {"tab to the next multiple of 8", "ab\tc", {"ab      c"}, 0},
      {"sequences skipped by their syntax",
       kEsc + "&l0O" + kEsc + "(10U" + kEsc + "*c100a2B" + "x" + kEsc + "*b3W\x01\x02\x03" + "y" +
           kEsc + "9z",
       {"xyz"},
       0},
      {"transparent data printed", kEsc + "&p2X\x0c\x84" + "!", {"\u00e4!"}, 0},
      {"an unfinished sequence at the end", "a" + kEsc + "(s1", {"a"}, 0},
  };
  for (const auto& c : cases) {
    const auto items = ParsePrinterStream(c.bytes);
    std::vector<std::string> texts;
    for (const auto& line : Lines(items)) texts.push_back(line.PlainText());
    EXPECT_EQ(texts, c.lines) << c.what;
    EXPECT_EQ(Ejects(items), c.ejects) << c.what;
  }
}

TEST(PrinterStream, CarriageReturnAndBackspaceOverprint) {
  const auto lines = Lines(ParsePrinterStream("abc\r___\nab\bX\n"));
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].segments.size(), 2u);
  EXPECT_EQ(lines[0].segments[1].start_column, 0u);
  EXPECT_EQ(lines[0].segments[1].runs[0].utf8, "___");
  ASSERT_EQ(lines[1].segments.size(), 2u);
  EXPECT_EQ(lines[1].segments[1].start_column, 1u);
  EXPECT_EQ(lines[1].segments[1].runs[0].utf8, "X");
}

TEST(PrinterStream, ResetEjectsThePageOnlyWhenAskedTo) {
  const std::string bytes = DayPrint("Montag, 5. 3.1990", {});
  EXPECT_EQ(Ejects(ParsePrinterStream(bytes)), 0);
  const auto items = ParsePrinterStream(bytes, StreamOptions{.reset_ejects_page = true});
  EXPECT_EQ(Ejects(items), 1);
  ASSERT_EQ(items[4].kind, StreamItem::Kind::kPageEject);  // after empty, heading, rule, line 1
  EXPECT_EQ(Lines(items).size(), 19u);
}

// --- pages ---

// Heading glyphs 0.5 em wide, text glyphs 0.6 em (so the text font is 12 points at 10 cpi).
double FakeMeasure(FontKind font, std::string_view utf8) {
  return static_cast<double>(utf8.size()) * (font == FontKind::kHeading ? 0.5 : 0.6);
}

std::string PlainLines(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

TEST(PageLayout, SixtyFourLinesAPageAndFormFeeds) {
  const PageGeometry g;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::size_t> texts_per_page;
  };
  const std::vector<Case> cases = {
      {"one page full", PlainLines(1, 64), {64}},
      {"the 65th line on page 2", PlainLines(1, 65), {64, 1}},
      {"a form feed", PlainLines(1, 3) + "\f" + PlainLines(4, 5), {3, 2}},
      {"no empty page for a leading or a doubled form feed",
       "\f" + PlainLines(1, 2) + "\f\f" + PlainLines(3, 3),
       {2, 1}},
      {"no empty page for a final form feed", PlainLines(1, 2) + "\f", {2}},
      {"empty lines take rows too", std::string(63, '\n') + "x\ny", {1, 1}},
  };
  for (const auto& c : cases) {
    const auto pages = LayOutPages(ParsePrinterStream(c.bytes), g, FakeMeasure);
    std::vector<std::size_t> counts;
    for (const auto& page : pages) counts.push_back(page.texts.size());
    EXPECT_EQ(counts, c.texts_per_page) << c.what;
  }
  const auto pages = LayOutPages(ParsePrinterStream(PlainLines(1, 65)), g, FakeMeasure);
  EXPECT_EQ(pages[1].texts[0].utf8, "line 65");
  EXPECT_DOUBLE_EQ(pages[1].texts[0].baseline_pt, pages[0].texts[0].baseline_pt);
  EXPECT_DOUBLE_EQ(pages[0].texts[63].baseline_pt - pages[0].texts[0].baseline_pt, 63 * 12.0);
}

TEST(PageLayout, TextAtTenCharactersPerInch) {
  const PageGeometry g;
  const auto pages = LayOutPages(ParsePrinterStream("          x\r\n"), g, FakeMeasure);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].texts.size(), 1u);
  const PlacedText& t = pages[0].texts[0];
  EXPECT_DOUBLE_EQ(t.x_pt - g.LeftMarginPt(), 10 * 7.2);  // blanks advance whole columns
  EXPECT_DOUBLE_EQ(t.size_pt, 12);
  EXPECT_NEAR(g.LeftMarginPt() * 2 + 80 * 7.2, 595.2756, 1e-9);  // 80 columns centred on A4
}

TEST(PageLayout, HeadingAsLargeAsFitsTheLine) {
  const PageGeometry g;
  // 20 heading glyphs are 10 em: 576 pt / 10 em = 57.6 pt, below the 72 asked for.
  const std::string long_heading = kEsc + "(s72V" + std::string(20, 'H') + "\r\n" + kEsc + "E";
  // 2 glyphs would fit at 576 pt: the 72 asked for is the limit.
  const std::string short_heading = kEsc + "(s72V" + "Hi\r\n" + kEsc + "E";
  const auto long_page = LayOutPages(ParsePrinterStream(long_heading + "next\r\n"), g, FakeMeasure);
  const auto short_page =
      LayOutPages(ParsePrinterStream(short_heading + "next\r\n"), g, FakeMeasure);
  ASSERT_EQ(long_page.at(0).texts.size(), 2u);
  ASSERT_EQ(short_page.at(0).texts.size(), 2u);
  EXPECT_DOUBLE_EQ(long_page[0].texts[0].size_pt, 57.6);
  EXPECT_EQ(long_page[0].texts[0].font, FontKind::kHeading);
  EXPECT_DOUBLE_EQ(short_page[0].texts[0].size_pt, 72);
  // The heading takes the rows its size needs (1.2 em): 69.12 pt is 6 rows, 86.4 pt 8 rows; the
  // line after the reset takes one.
  EXPECT_EQ(long_page[0].rows_used, 6 + 1);
  EXPECT_EQ(short_page[0].rows_used, 8 + 1);
  EXPECT_EQ(long_page[0].texts[1].font, FontKind::kText);
  // Trailing blanks do not make a heading smaller.
  const auto padded = LayOutPages(
      ParsePrinterStream(kEsc + "(s72V" + std::string(20, 'H') + std::string(60, ' ') + "\r\n"), g,
      FakeMeasure);
  EXPECT_DOUBLE_EQ(padded.at(0).texts.at(0).size_pt, 57.6);
}

TEST(PageLayout, HeadingTallerThanTheRestOfThePageStartsTheNext) {
  const PageGeometry g;
  const std::string heading = kEsc + "(s72V" + "Hi\r\n";  // 8 rows
  const auto pages = LayOutPages(ParsePrinterStream(PlainLines(1, 60) + heading), g, FakeMeasure);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].rows_used, 60);
  EXPECT_EQ(pages[1].texts.at(0).utf8, "Hi");
}

// --- the PDF, read back with poppler-utils ---

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "lpt2pdf-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command; its standard output, and its exit status in `status`.
std::string Capture(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int rc = ::pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

int PdfPages(const fs::path& pdf) {
  const std::string info = Capture("pdfinfo " + Quoted(pdf) + " 2>/dev/null");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::string PdfText(const fs::path& pdf, int page) {
  const std::string p = std::to_string(page);
  return Capture("pdftotext -layout -f " + p + " -l " + p + " " + Quoted(pdf) + " - 2>/dev/null");
}

TEST(Lpt2Pdf, WritesTheDaysPageWithUmlautsAndTheHeading) {
  TempFolder tmp;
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
  TempFolder tmp;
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
  TempFolder tmp;
  const fs::path empty = tmp.path() / "empty";
  WriteFile(empty, kEsc + "E");  // a reset prints nothing
  const fs::path day = tmp.path() / "day";
  WriteFile(day, DayPrint("Montag, 5. 3.1990", {}));
  struct Case {
    const char* what;
    fs::path input, output;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"missing input", tmp.path() / "none", tmp.path() / "none.pdf", "no such file"},
      {"a device, not a file", "/dev/null", tmp.path() / "null.pdf", "not a file"},
      {"nothing printed", empty, tmp.path() / "empty.pdf", "nothing was printed"},
      {"folder of the output missing", day, tmp.path() / "no" / "day.pdf", "day.pdf"},
  };
  for (const auto& c : cases) {
    const ConvertResult result = ConvertToPdf(c.input, c.output);
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << c.what << ": " << result.error;
    EXPECT_FALSE(fs::exists(c.output)) << c.what;
  }
}

TEST(Lpt2Pdf, PdfBesideTheInput) {
  EXPECT_EQ(PdfPathBeside("/d/LPT1"), fs::path("/d/LPT1.pdf"));
  EXPECT_EQ(PdfPathBeside("/d/day.prn"), fs::path("/d/day.pdf"));
  EXPECT_EQ(PdfPathBeside("/d/day.pdf"), fs::path("/d/day.pdf.pdf"));  // never the input itself
}

class Lpt2PdfCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old) saved_ = old;
    had_ = old != nullptr;
    ::setenv("XDG_DATA_HOME", tmp_.path().c_str(), 1);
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
    return RunLpt2Pdf(arguments, out_, err_);
  }
  TempFolder tmp_;
  std::string saved_;
  bool had_ = false;
  std::ostringstream out_, err_;
};

TEST_F(Lpt2PdfCommandLine, ReadsTheDiarysLpt1FileByDefault) {
  const fs::path drives = tmp_.path() / "diarix";
  fs::create_directories(drives);
  WriteFile(drives / "LPT1", DayPrint("Montag, 5. 3.1990", {{"Brot", "    1.00"}}));

  EXPECT_EQ(Run({}), 0) << err_.str();

  EXPECT_EQ(DefaultInput(), drives / "LPT1");
  EXPECT_EQ(PdfPages(drives / "LPT1.pdf"), 1);
  EXPECT_EQ(out_.str(), (drives / "LPT1.pdf").string() + ": 1 page\n");
}

TEST_F(Lpt2PdfCommandLine, NamedFileOptionsAndErrors) {
  const fs::path named = tmp_.path() / "print.prn";
  WriteFile(named, DayPrint("Montag, 5. 3.1990", {}));
  const std::string named_text = named.string();

  EXPECT_EQ(Run({"--reset-ejects", named_text}), 0) << err_.str();
  EXPECT_EQ(PdfPages(tmp_.path() / "print.pdf"), 2);  // the reset ejected the heading's page

  EXPECT_EQ(Run({named_text}), 0) << err_.str();
  EXPECT_EQ(PdfPages(tmp_.path() / "print.pdf"), 1);

  EXPECT_EQ(Run({}), 1);  // no LPT1 in the drives folder
  EXPECT_NE(err_.str().find("LPT1: no such file"), std::string::npos) << err_.str();
  EXPECT_EQ(Run({"--bogus"}), 2);
  EXPECT_NE(err_.str().find("usage: lpt2pdf"), std::string::npos);
  EXPECT_EQ(Run({named_text, named_text}), 2);
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out_.str().find("usage: lpt2pdf"), std::string::npos);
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
  TempFolder tmp;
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
