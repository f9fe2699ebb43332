// SPDX-License-Identifier: MIT
#include "console/printer/printer_port.h"

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <thread>
#include <utility>

#include "console/console.h"
#include "console/printer/quiet_sigpipe.h"

namespace console {
namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting write looks for a quit request.
constexpr auto kQuitCheckEvery = std::chrono::milliseconds(100);
// A device that reports itself ready but still refuses bytes (one without poll support) is asked
// again after this rest, not in a busy loop.
constexpr auto kRetryRest = std::chrono::milliseconds(20);

// What a diary year file looks like from outside: a name of four digits, or the size of the
// file of a common or a leap year (367 or 368 days of 14 records of 70 bytes).
bool LooksLikeAYearFile(const std::filesystem::path& target, std::uint64_t size) {
  const std::string name = target.filename().string();
  const bool year_name =
      name.size() == 4 && name.find_first_not_of("0123456789") == std::string::npos;
  return year_name || size == 367U * 14U * 70U || size == 368U * 14U * 70U;
}

}  // namespace

PrinterPort::PrinterPort(std::filesystem::path path, QuitCheck quit_requested,
                         std::chrono::milliseconds stall_limit, basics::FileLayer& files)
    : path_(std::move(path)),
      quit_requested_(std::move(quit_requested)),
      stall_limit_(stall_limit),
      files_(files) {}

basics::IoResult PrinterPort::Open() {
  if (IsOpen()) Close();
  const basics::IoResult opened = OpenPort();
  if (opened != basics::IoResult::kOk) return opened;
  // LPT1 follows a symlink on purpose (to /dev/usb/lp0), but a print appended to a year file
  // would damage it: a regular file that looks like one is no printer.
  basics::FileStatus status;
  if (port_.Status(status) != basics::IoResult::kOk) {
    port_.Close();
    return basics::IoResult::kDeviceError;
  }
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path_, error);
  if (status.IsRegular() && LooksLikeAYearFile(error ? path_ : target, status.size)) {
    port_.Close();
    return basics::IoResult::kAccessDenied;
  }
  return basics::IoResult::kOk;
}

basics::IoResult PrinterPort::OpenPort() {
  // Non-blocking: a named pipe without a reader fails at once (ENXIO) instead of waiting for
  // one, and a device that is busy cannot hold the open. The writes wait with a bound instead.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK;
  for (;;) {
    if (files_.Open(path_, kFlags, 0, port_) == basics::IoResult::kOk) return basics::IoResult::kOk;
    if (errno != ENOENT) return basics::IoResultFromErrno(errno, basics::IoResult::kAccessDenied);
    // Only a missing LPT1 is created. A symlink whose device is gone (a printer unplugged)
    // must not turn into a file where the device belongs.
    basics::FileStatus link;
    if (files_.StatusOf(path_, false, link) == basics::IoResult::kOk)
      return basics::IoResult::kPathNotFound;
    if (files_.Open(path_, kFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, port_) ==
        basics::IoResult::kOk)
      return basics::IoResult::kOk;
    if (errno != EEXIST) return basics::IoResultFromErrno(errno, basics::IoResult::kAccessDenied);
    // Made by someone else in the meantime: open that one.
  }
}

basics::IoResult PrinterPort::Write(std::string_view bytes) {
  if (!IsOpen()) return basics::IoResult::kFileNotOpen;
  const QuietSigpipe quiet;  // a reader gone is EPIPE, a failed write
  auto give_up = Clock::now() + stall_limit_;
  bool refused_when_ready = false;
  while (!bytes.empty()) {
    std::size_t written = 0;
    const std::span<const std::uint8_t> rest(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    if (port_.WriteSome(rest, written) == basics::IoResult::kOk) {
      if (written == 0) return basics::IoResult::kWriteFailed;
      bytes.remove_prefix(written);
      give_up = Clock::now() + stall_limit_;  // the limit counts from the last byte taken
      refused_when_ready = false;
      continue;
    }
    const int error = errno;
    if (error != EAGAIN && error != EWOULDBLOCK)
      return basics::IoResultFromErrno(error, basics::IoResult::kWriteFailed);
    if (!WaitUntilWritable(give_up, refused_when_ready)) return basics::IoResult::kDeviceError;
    refused_when_ready = true;
  }
  return basics::IoResult::kOk;
}

bool PrinterPort::WaitUntilWritable(Clock::time_point give_up, bool ready_but_refused) {
  for (;;) {
    if (quit_requested_ && quit_requested_()) throw QuitRequested{};
    const auto now = Clock::now();
    if (now >= give_up) return false;
    const auto slice = std::min<Clock::duration>(give_up - now, kQuitCheckEvery);
    if (ready_but_refused) {
      std::this_thread::sleep_for(std::min<Clock::duration>(slice, kRetryRest));
      return true;
    }
    pollfd port{port_.fd(), POLLOUT, 0};
    const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
    const int ready = ::poll(&port, 1, ms);
    // Ready, or an error the next write reports (a reader gone: POLLERR, then EPIPE).
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;
  }
}

basics::IoResult PrinterPort::Close() {
  if (!IsOpen()) return basics::IoResult::kFileNotOpen;
  // After close the descriptor is gone whatever it returns; EINTR is not a failure of the data.
  if (port_.Close() != basics::IoResult::kOk)
    return basics::IoResultFromErrno(errno, basics::IoResult::kDeviceError);
  return basics::IoResult::kOk;
}

}  // namespace console
