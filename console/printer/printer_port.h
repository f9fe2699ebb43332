// SPDX-License-Identifier: MIT
#pragma once
// The printer port LPT1 as a file: opened for appending (created 0600 when missing), every
// write handed to the descriptor before it returns. A symlink in its place to a printer device
// such as /dev/usb/lp0, or a named pipe that a print spooler reads, prints there; while that
// device is missing, or nobody reads the pipe, opening fails. A regular file that looks like a
// diary year file (a four-digit name, a year file's size) is refused: a print would damage it.
//
// Nothing here can hang the diary: the open never waits, a printer that takes no byte for the
// stall limit (10 s) fails the write, a reader that goes away fails it at once (never SIGPIPE),
// and while a write waits for the printer a quit request ends the wait.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

#include "basics/file_layer.h"
#include "basics/io_result.h"

namespace console {

class PrinterPort {
 public:
  using QuitCheck = std::function<bool()>;
  static constexpr std::chrono::milliseconds kStallLimit{10'000};

  // `quit_requested` is asked while a write waits for the printer; when it says yes, the write
  // throws QuitRequested. `files` must outlive the port.
  explicit PrinterPort(std::filesystem::path path, QuitCheck quit_requested = {},
                       std::chrono::milliseconds stall_limit = kStallLimit,
                       basics::FileLayer& files = basics::PosixFiles());
  ~PrinterPort() = default;
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  basics::IoResult Open();
  basics::IoResult Write(std::string_view bytes);
  basics::IoResult Close();
  bool IsOpen() const { return port_.IsOpen(); }

 private:
  basics::IoResult OpenPort();
  // Waits until the port takes bytes again; false when the stall limit passes first.
  bool WaitUntilWritable(std::chrono::steady_clock::time_point give_up, bool ready_but_refused);

  std::filesystem::path path_;
  QuitCheck quit_requested_;
  std::chrono::milliseconds stall_limit_;
  basics::FileLayer& files_;
  basics::Descriptor port_;
};

}  // namespace console
