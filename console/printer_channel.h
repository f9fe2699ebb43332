// SPDX-License-Identifier: MIT
#pragma once
// The printer port "LPT1" that the diary's day and month prints go to.

#include <string_view>

#include "basics/io_result.h"
#include "console/quit_requested.h"

namespace console {

class PrinterChannel {
 public:
  virtual ~PrinterChannel() = default;

  // The diary opens the port at start-up and closes it at exit.
  virtual basics::IoResult OpenPrinter() = 0;
  // Every write reaches the device before it returns; the print commands test each result.
  virtual basics::IoResult WritePrinter(std::string_view bytes) = 0;
  virtual basics::IoResult ClosePrinter() = 0;
  // A print job (one day print or month print) begins: the writes from here on belong to it.
  virtual void BeginPrintJob() = 0;
  // The job reached the port in full. The console may also hand it on (to the print command
  // the user configured); IoResult::kOk when that worked or there is nothing to do. Waits at
  // most 10 s; throws QuitRequested.
  virtual basics::IoResult EndPrintJob() = 0;
};

}  // namespace console
