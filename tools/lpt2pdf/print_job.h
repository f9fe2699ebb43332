// SPDX-License-Identifier: MIT
#pragma once
// Handing a finished PDF to the system's print service (CUPS).

#include <filesystem>
#include <functional>
#include <string>

namespace lpt2pdf {

struct PrintRequest {
  std::string printer;  // empty: the default printer
  std::filesystem::path pdf;
  std::string title;
};

struct PrintResult {
  int job_id = 0;
  std::string printer;  // the printer that took the job
  std::string error;    // empty on success
  bool ok() const { return error.empty(); }
};

// Submits a print job and returns once the print service holds the whole file (it may print it
// later).
using SubmitPrintJob = std::function<PrintResult(const PrintRequest& request)>;

// Through libcups, to the server the user's CUPS settings name.
PrintResult SubmitToCups(const PrintRequest& request);

}  // namespace lpt2pdf
