// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/lpt2pdf.h"

#include <fstream>
#include <iterator>
#include <ostream>
#include <system_error>
#include <vector>

#include "storage/drives.h"
#include "tools/lpt2pdf/page_layout.h"
#include "tools/lpt2pdf/pdf_output.h"

namespace lpt2pdf {

namespace {

constexpr std::string_view kUsage =
    "usage: lpt2pdf [--reset-ejects] [FILE]\n"
    "Renders what the diary sent to its printer port as a PDF of A4 pages, written beside\n"
    "FILE with the extension .pdf. FILE is the diary's LPT1 file when none is named.\n"
    "  --reset-ejects  a printer reset (ESC E) starts a new page, as on a LaserJet\n";

bool HasLine(const std::vector<StreamItem>& items) {
  for (const auto& item : items)
    if (item.kind == StreamItem::Kind::kLine) return true;
  return false;
}

}  // namespace

std::filesystem::path DefaultInput() {
  return storage::DrivesFolder() / "LPT1";
}

std::filesystem::path PdfPathBeside(const std::filesystem::path& input) {
  std::filesystem::path output = input;
  if (output.extension() == ".pdf") return output += ".pdf";
  return output.replace_extension(".pdf");
}

ConvertResult ConvertToPdf(const std::filesystem::path& input, const std::filesystem::path& output,
                           const StreamOptions& options) {
  ConvertResult result;
  std::error_code ec;
  if (!std::filesystem::exists(input, ec)) {
    result.error = input.string() + ": no such file";
    return result;
  }
  // A port linked to a real printer holds nothing to read back.
  if (!std::filesystem::is_regular_file(input, ec)) {
    result.error = input.string() + ": not a file (a link to a printer?)";
    return result;
  }
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    result.error = input.string() + ": cannot be read";
    return result;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    result.error = input.string() + ": read error";
    return result;
  }
  const auto items = ParsePrinterStream(bytes, options);
  if (!HasLine(items)) {
    result.error = input.string() + ": nothing was printed";
    return result;
  }
  const PageGeometry geometry;
  const auto pages = LayOutPages(items, geometry, CairoMeasure());
  const PdfResult written = WritePdf(pages, geometry, output, input.filename().string());
  result.pages = written.pages;
  if (!written.ok()) result.error = output.string() + ": " + written.error;
  return result;
}

int RunLpt2Pdf(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err) {
  StreamOptions options;
  std::filesystem::path input;
  bool named = false;
  for (const std::string_view argument : arguments) {
    if (argument == "-h" || argument == "--help") {
      out << kUsage;
      return 0;
    }
    if (argument == "--reset-ejects") {
      options.reset_ejects_page = true;
    } else if (argument.starts_with("-") && argument != "-") {
      err << "lpt2pdf: unknown option " << argument << "\n" << kUsage;
      return 2;
    } else if (named) {
      err << "lpt2pdf: one file at most\n" << kUsage;
      return 2;
    } else {
      input = std::filesystem::path(argument);
      named = true;
    }
  }
  if (!named) input = DefaultInput();

  const auto output = PdfPathBeside(input);
  const ConvertResult result = ConvertToPdf(input, output, options);
  if (!result.ok()) {
    err << "lpt2pdf: " << result.error << "\n";
    return 1;
  }
  out << output.string() << ": " << result.pages << (result.pages == 1 ? " page" : " pages")
      << "\n";
  return 0;
}

}  // namespace lpt2pdf
