// SPDX-License-Identifier: MIT
#pragma once
// The printer port LPT1 as a file: opened for appending (created 0600 when missing), every
// write handed to the descriptor before it returns. A symlink in its place to a printer device
// such as /dev/usb/lp0 prints on paper; while that device is missing, opening fails.

#include <filesystem>
#include <string_view>

#include "console/io_result.h"

namespace console {

class PrinterPort {
 public:
  explicit PrinterPort(std::filesystem::path path);
  ~PrinterPort();
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  IoResult Open();
  IoResult Write(std::string_view bytes);
  IoResult Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace console
