// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/lpt2pdf.h"

#include "basics/translation.h"
#include "storage/drives.h"
#include "tools/lpt2pdf/output_file.h"
#include "tools/lpt2pdf/page_layout.h"
#include "tools/lpt2pdf/pdf_output.h"

namespace lpt2pdf {

namespace {

// Converts a print job to PDF and puts the result in place only when all of it succeeded.
// ConvertToPdf opens the input and passes it to WritePdfFile, which checks the output name, lets
// RenderPdf fill a temporary file and then commits that under the final name. RenderPdf runs a
// fresh PrinterStreamReader with the same options in each of its two readings, because PageLayout
// needs the final heading size before it places its first line. Errors travel up as text in
// ConvertResult.
std::string CutLinesWarning(std::size_t lines) {
  return basics::FillCounted(
      "{1} line holds more than {2} characters (overprinted, or without "
      "line ends); the rest of each is left out",
      "{1} lines hold more than {2} characters (overprinted, or without "
      "line ends); the rest of each is left out",
      static_cast<long>(lines), {std::to_string(kMaxLineCharacters)});
}

}  // namespace

std::filesystem::path DefaultInput() {
  return storage::DrivesFolder() / "LPT1";
}

// For example, job.txt gives job.pdf, while job.pdf gives job.pdf.pdf.
std::filesystem::path PdfPathBeside(const std::filesystem::path& input) {
  std::filesystem::path output = input;
  if (output.extension() == ".pdf") return output += ".pdf";
  return output.replace_extension(".pdf");
}

ConvertResult RenderPdf(const InputFile& input, int fd, std::string_view output_name,
                        const StreamOptions& options) {
  ConvertResult result;
  // The sizer and the layout keep references to geometry and measure, so both must be declared
  // before them and outlive them.
  const PageGeometry geometry;
  const MeasureText measure = CairoMeasure();

  // First reading: the heading size, and whether anything is printed at all.
  HeadingSizer sizer(geometry, measure);
  bool any_line = false;
  PrinterStreamReader sizing(options, [&](StreamItem&& item) {
    if (item.kind != StreamItem::Kind::kLine) return;
    any_line = true;
    sizer.Add(item.line);
  });
  if (std::string error = input.Read([&](std::string_view bytes) {
        sizing.Feed(bytes);
        return true;
      });
      !error.empty()) {
    result.error = std::move(error);
    return result;
  }
  // Must come before any_line is tested, since a last line without an end may be delivered only
  // now.
  sizing.Finish();
  if (!any_line) {
    result.error = basics::Fill(basics::Tr("{1}: nothing was printed"), {input.name()});
    return result;
  }

  // Second reading: pages, each written as it is full.
  PdfWriter writer(fd, geometry, std::filesystem::path(input.name()).filename().string());
  bool too_long = false;
  PageLayout layout(geometry, measure, sizer.SizePt(), [&](Page&& page) {
    // Page 10000 is still written; the next one sets too_long, and later pages are dropped here.
    if (result.pages == kMaxPages) {
      too_long = true;
      return;
    }
    writer.AddPage(page);
    ++result.pages;
  });
  PrinterStreamReader reader(options, [&](StreamItem&& item) { layout.Add(item); });
  if (std::string error = input.Read([&](std::string_view bytes) {
        reader.Feed(bytes);
        // Ends the reading after the current piece once the page limit is passed.
        return !too_long;
      });
      !error.empty()) {
    result.error = std::move(error);
    return result;
  }
  // The order matters: the reader may still hand a line to the layout, the layout then hands its
  // last page to the writer, and only after that can the writer close the PDF.
  reader.Finish();
  layout.Finish();
  const PdfResult written = writer.Finish();
  if (too_long) {
    result.error = basics::Fill(basics::Tr("{1}: more than {2} pages; nothing was written (print "
                                           "it in parts)"),
                                {input.name(), std::to_string(kMaxPages)});
    return result;
  }
  if (!written.ok()) {
    result.error = std::string(output_name) + ": " + written.error;
    return result;
  }
  if (reader.CutLines() > 0) result.warnings.push_back(CutLinesWarning(reader.CutLines()));
  return result;
}

ConvertResult WritePdfFile(const InputFile& input, const std::filesystem::path& output,
                           const StreamOptions& options) {
  ConvertResult result;
  if (result.error = RefusedOutput(output, input.device(), input.inode()); !result.ok())
    return result;
  std::filesystem::path folder = output.parent_path();
  // A bare name such as out.pdf has no parent path. The temporary file must lie in the target's
  // own folder, as a rename does not work across file systems.
  if (folder.empty()) folder = ".";
  std::string error;
  auto temp = CreateTempFile(folder, output.filename().string(), error);
  if (!temp) {
    result.error = std::move(error);
    return result;
  }
  // Replaces the whole result, so the page count and the warnings reach the caller too.
  result = RenderPdf(input, temp->fd(), output.string(), options);
  if (!result.ok()) return result;
  // Checked again just before the rename, for what appeared at the name meanwhile.
  if (result.error = RefusedOutput(output, input.device(), input.inode()); !result.ok())
    return result;
  // Up to this step the file at output has not been touched.
  if (const tool_files::FileError failure = temp->CommitAs(output)) result.error = failure.Text();
  return result;
}

ConvertResult ConvertToPdf(const std::filesystem::path& input, const std::filesystem::path& output,
                           const StreamOptions& options) {
  std::string error;
  const auto file = InputFile::Open(input, error);
  if (!file) {
    ConvertResult result;
    result.error = std::move(error);
    return result;
  }
  return WritePdfFile(*file, output, options);
}

}  // namespace lpt2pdf
