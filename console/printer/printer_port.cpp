// SPDX-License-Identifier: MIT
#include "console/printer/printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

}  // namespace

PrinterPort::PrinterPort(std::filesystem::path path, QuitCheck quit_requested,
                         std::chrono::milliseconds stall_limit)
    : path_(std::move(path)),
      quit_requested_(std::move(quit_requested)),
      stall_limit_(stall_limit) {}

PrinterPort::~PrinterPort() {
  if (fd_ >= 0) ::close(fd_);
}

basics::IoResult PrinterPort::Open() {
  if (fd_ >= 0) Close();
  // Non-blocking: a named pipe without a reader fails at once (ENXIO) instead of waiting for
  // one, and a device that is busy cannot hold the open. The writes wait with a bound instead.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  for (;;) {
    fd_ = ::open(path_.c_str(), kFlags);
    if (fd_ >= 0) return basics::IoResult::kOk;
    if (errno == EINTR) continue;
    if (errno != ENOENT) return basics::IoResultFromErrno(errno, basics::IoResult::kAccessDenied);
    // Only a missing LPT1 is created. A symlink whose device is gone (a printer unplugged)
    // must not turn into a file where the device belongs.
    struct stat link {};
    if (::lstat(path_.c_str(), &link) == 0) return basics::IoResult::kPathNotFound;
    fd_ = ::open(path_.c_str(), kFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd_ >= 0) return basics::IoResult::kOk;
    if (errno != EEXIST) return basics::IoResultFromErrno(errno, basics::IoResult::kAccessDenied);
    // Made by someone else in the meantime: open that one.
  }
}

basics::IoResult PrinterPort::Write(std::string_view bytes) {
  if (fd_ < 0) return basics::IoResult::kFileNotOpen;
  const QuietSigpipe quiet;  // a reader gone is EPIPE, a failed write
  auto give_up = Clock::now() + stall_limit_;
  bool refused_when_ready = false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      give_up = Clock::now() + stall_limit_;  // the limit counts from the last byte taken
      refused_when_ready = false;
      continue;
    }
    if (written == 0) return basics::IoResult::kWriteFailed;
    const int error = errno;
    if (error == EINTR) continue;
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
    pollfd port{fd_, POLLOUT, 0};
    const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
    const int ready = ::poll(&port, 1, ms);
    // Ready, or an error the next write reports (a reader gone: POLLERR, then EPIPE).
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;
  }
}

basics::IoResult PrinterPort::Close() {
  if (fd_ < 0) return basics::IoResult::kFileNotOpen;
  const int fd = std::exchange(fd_, -1);
  // After close the descriptor is gone whatever it returns; EINTR is not a failure of the data.
  if (::close(fd) != 0 && errno != EINTR)
    return basics::IoResultFromErrno(errno, basics::IoResult::kDeviceError);
  return basics::IoResult::kOk;
}

}  // namespace console
