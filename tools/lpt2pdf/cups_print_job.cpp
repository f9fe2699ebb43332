// SPDX-License-Identifier: MIT
// The one file that talks to CUPS: a job of one PDF document, sent in pieces.
#include <cups/cups.h>

#include <array>
#include <fstream>
#include <string>

#include "basics/translation.h"
#include "tools/lpt2pdf/print_job.h"

namespace lpt2pdf {

namespace {

constexpr int kConnectTimeoutMs = 5000;

// libcups reports a server it cannot reach with the errno text of the failed connection
// ("No such file or directory" for a missing socket): say what that means.
std::string LastCupsError(const char* otherwise) {
  const char* why = cupsLastErrorString();
  const std::string text = why != nullptr && *why != '\0' ? why : otherwise;
  const ipp_status_t status = cupsLastError();
  if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
    return basics::Fill(basics::Tr("the print service (CUPS) cannot be reached: {1}"), {text});
  return text;
}

}  // namespace

PrintResult SubmitToCups(const PrintRequest& request) {
  PrintResult result;
  result.printer = request.printer;
  if (result.printer.empty()) {
    const char* name = cupsGetDefault2(CUPS_HTTP_DEFAULT);
    if (name == nullptr) {
      result.error =
          basics::Fill(basics::Tr("no default printer ({1}); name one with --print=NAME"),
                       {LastCupsError(basics::Tr("none is set"))});
      return result;
    }
    result.printer = name;
  }
  // CUPS answers a job for a printer it does not know as it answers a server it cannot reach;
  // asking the server that answers for the printer first tells the two apart.
  if (http_t* server = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                    1, kConnectTimeoutMs, nullptr)) {
    cups_dest_t* dest = cupsGetNamedDest(server, result.printer.c_str(), nullptr);
    const bool known = dest != nullptr;
    if (dest != nullptr) cupsFreeDests(1, dest);
    httpClose(server);
    if (!known) {
      result.error = basics::Fill(basics::Tr("printer {1} does not exist (lpstat -p lists the "
                                             "printers CUPS knows)"),
                                  {result.printer});
      return result;
    }
  }
  std::ifstream pdf(request.pdf, std::ios::binary);
  if (!pdf) {
    result.error = basics::Fill(basics::Tr("{1}: cannot be read"), {request.pdf.string()});
    return result;
  }
  const int job =
      cupsCreateJob(CUPS_HTTP_DEFAULT, result.printer.c_str(), request.title.c_str(), 0, nullptr);
  if (job == 0) {
    result.error = basics::Fill(basics::Tr("printer {1}: {2}"),
                                {result.printer, LastCupsError(basics::Tr("the job was refused"))});
    return result;
  }
  bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, result.printer.c_str(), job,
                                request.title.c_str(), CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
  std::array<char, 64 * 1024> buffer{};
  while (sent && pdf) {
    pdf.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<std::size_t>(pdf.gcount());
    if (n > 0)
      sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer.data(), n) == HTTP_STATUS_CONTINUE;
  }
  sent = sent && !pdf.bad();
  // Ends the request in any case, so the connection is usable for the cancel below.
  const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, result.printer.c_str()) <=
                        IPP_STATUS_OK_EVENTS_COMPLETE;
  if (!sent || !finished) {
    result.error =
        basics::Fill(basics::Tr("printer {1}: {2}"),
                     {result.printer, LastCupsError(basics::Tr("the job was not accepted"))});
    cupsCancelJob2(CUPS_HTTP_DEFAULT, result.printer.c_str(), job, 0);
    return result;
  }
  result.job_id = job;
  return result;
}

}  // namespace lpt2pdf
