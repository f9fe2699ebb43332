// SPDX-License-Identifier: MIT
#pragma once
// What the lpt2pdf tests share: the diary's day print as bytes, whole files written and read,
// and reading a PDF back with poppler-utils.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/printout.h"
#include "tools/lpt2pdf/printer_stream.h"

namespace lpt2pdf::fixtures {

namespace fs = std::filesystem;

inline const std::string kEsc = "\x1b";

// The diary's day print (test_support::printout::DayPrint) from (Text, amount as printed) pairs;
// missing lines are empty.
inline std::string DayPrint(std::string_view header,
                            const std::vector<std::pair<std::string, std::string>>& lines) {
  std::vector<std::string> printed;
  for (const auto& [text, amount] : lines)
    printed.push_back(test_support::printout::Line(text, amount));
  return test_support::printout::DayPrint(header, printed);
}

inline std::string PlainLines(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

inline std::vector<PrintedLine> Lines(const std::vector<StreamItem>& items) {
  std::vector<PrintedLine> lines;
  for (const auto& item : items)
    if (item.kind == StreamItem::Kind::kLine) lines.push_back(item.line);
  return lines;
}

inline int Ejects(const std::vector<StreamItem>& items) {
  int n = 0;
  for (const auto& item : items) n += item.kind == StreamItem::Kind::kPageEject ? 1 : 0;
  return n;
}

// Heading glyphs 0.5 em wide, text glyphs 0.6 em (so the text font is 12 points at 10 cpi).
inline double FakeMeasure(FontKind font, std::string_view utf8) {
  return static_cast<double>(utf8.size()) * (font == FontKind::kHeading ? 0.5 : 0.6);
}

inline void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command; its standard output, and its exit status in `status`.
inline std::string Capture(const std::string& command, int* status = nullptr) {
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

inline std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

inline int PdfPages(const fs::path& pdf) {
  const std::string info = Capture("pdfinfo " + Quoted(pdf) + " 2>/dev/null");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

inline std::string PdfText(const fs::path& pdf, int page) {
  const std::string p = std::to_string(page);
  return Capture("pdftotext -layout -f " + p + " -l " + p + " " + Quoted(pdf) + " - 2>/dev/null");
}

}  // namespace lpt2pdf::fixtures
