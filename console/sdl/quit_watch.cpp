// SPDX-License-Identifier: MIT
#include "console/sdl/quit_watch.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>

#include "console/sdl/display_loss.h"

namespace console {
namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr char kSignalByte = 'q';
constexpr char kStopByte = 's';

// A signal handler gets no object, so the pipe's end lives here, for one QuitWatch at a time.
int g_write_fd = -1;
std::array<struct sigaction, kQuitSignals.size()> g_previous{};

extern "C" void OnQuitSignal(int /*signal*/) {
  // The interrupted code may be about to read errno, which write() can change.
  const int saved_errno = errno;
  const char byte = kSignalByte;
  [[maybe_unused]] const ssize_t n = ::write(g_write_fd, &byte, 1);
  errno = saved_errno;
}

}  // namespace

QuitWatch::QuitWatch(std::uint32_t wake_event_type) : wake_event_type_(wake_event_type) {
  if (::pipe2(pipe_, O_CLOEXEC) != 0) {
    // Without a pipe no handler is installed and no thread started; the destructor knows this by
    // the -1.
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  // A handler must never block: should the pipe ever be full, the request is there already.
  ::fcntl(pipe_[1], F_SETFL, ::fcntl(pipe_[1], F_GETFL) | O_NONBLOCK);
  // Set before the handlers are installed, so that the first signal already finds the pipe.
  g_write_fd = pipe_[1];
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
    ::sigaction(kQuitSignals[i], &action, &g_previous[i]);
  }
  // Made before the thread starts, because Watch() reads `wake_fd_` without a lock.
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  watcher_ = std::thread([this] { Watch(); });
}

QuitWatch::~QuitWatch() {
  if (pipe_[1] < 0) return;
  // The old handlers return first: after that no new signal writes to the pipe that is closed
  // below.
  for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
    ::sigaction(kQuitSignals[i], &g_previous[i], nullptr);
  }
  const char byte = kStopByte;
  // A full pipe empties as the watcher reads, so the stop byte gets in after the signals already
  // queued.
  while (::write(pipe_[1], &byte, 1) < 0 && (errno == EINTR || errno == EAGAIN)) {
  }
  watcher_.join();
  g_write_fd = -1;
  if (wake_fd_ >= 0) ::close(wake_fd_);
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void QuitWatch::Watch() {
  for (;;) {
    char byte = 0;
    const ssize_t n = ::read(pipe_[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == kStopByte) return;
    {
      // The flag is atomic, but without the lock it could change between the check and the sleep
      // in SleepUnlessSignalled(), and the notification would be missed.
      const std::lock_guard<std::mutex> lock(mutex_);
      requested_ = true;
    }
    signalled_.notify_all();
    if (wake_fd_ >= 0) {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
    }
    // Without a display the console waits for no events, and pushing one would reach the
    // broken connection (SDL wakes a waiting thread through it).
    if (DisplayLossWatch::Lost()) continue;
    SDL_Event wake{};
    wake.type = wake_event_type_;
    SDL_PushEvent(&wake);
  }
}

bool QuitWatch::TakeRequest() {
  // Signals that came together count as one request: after two of them the first call gives true,
  // the next false.
  const bool requested = requested_.exchange(false);
  if (requested && wake_fd_ >= 0) {
    std::uint64_t count = 0;
    // One read sets the counter back to zero however many signals were added, and being
    // non-blocking it returns at once if there are none.
    [[maybe_unused]] const ssize_t n = ::read(wake_fd_, &count, sizeof count);
  }
  return requested;
}

void QuitWatch::SleepUnlessSignalled(int duration_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns immediately if a request is already waiting, and leaves it for TakeRequest(). A
  // negative duration counts as 0.
  signalled_.wait_for(lock, std::chrono::milliseconds(duration_ms > 0 ? duration_ms : 0),
                      [this] { return requested_.load(); });
}

}  // namespace console
