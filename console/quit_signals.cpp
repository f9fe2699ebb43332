// SPDX-License-Identifier: MIT
#include "console/quit_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <utility>

#include "console/console.h"

namespace console {
namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGINT, SIGTERM, SIGHUP};

// The handler's state is the process's: a flag and a pipe that holds a byte for every signal
// since the request was last taken (the self-pipe a poll() wakes on).
std::atomic<bool> g_requested{false};
int g_wake_pipe[2] = {-1, -1};
std::array<struct sigaction, kQuitSignals.size()> g_previous{};

// Instances, and the relays waiting for a request to be taken, share these.
std::mutex g_mutex;
std::condition_variable g_taken;
int g_instances = 0;

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets the flag");

// The byte goes first and the flag after it: TakeRequest clears the flag before it empties the
// pipe, so a byte never outlasts its request, and a wait that looked at the flag first always
// wakes.
extern "C" void OnQuitSignal(int /*signal*/) {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_wake_pipe[1], &byte, 1);
  g_requested = true;
  errno = saved_errno;
}

void EmptyWakePipe() {
  char bytes[64];
  while (::read(g_wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> relay) : relay_(std::move(relay)) {
  {
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_instances++ == 0) {
      g_requested = false;
      // Non-blocking both ways: a handler never waits on a full pipe (the request is there
      // already), and emptying it stops when it is empty.
      if (::pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_wake_pipe[0] = g_wake_pipe[1] = -1;
      struct sigaction action {};
      action.sa_handler = OnQuitSignal;
      sigemptyset(&action.sa_mask);
      // Calls the libraries block in go on; every wait of the consoles is a poll(), which a
      // signal ends anyway, and the pipe wakes one on another thread.
      action.sa_flags = SA_RESTART;
      for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
        ::sigaction(kQuitSignals[i], &action, &g_previous[i]);
      }
    }
  }
  if (relay_) {
    stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    relay_thread_ = std::thread([this] { Relay(); });
  }
}

QuitSignals::~QuitSignals() {
  if (relay_thread_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(g_mutex);
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = ::write(stop_fd_, &one, sizeof one);
    }
    g_taken.notify_all();
    relay_thread_.join();
  }
  if (stop_fd_ >= 0) ::close(stop_fd_);
  const std::lock_guard<std::mutex> lock(g_mutex);
  if (--g_instances > 0) return;
  for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
    ::sigaction(kQuitSignals[i], &g_previous[i], nullptr);
  }
  for (int& fd : g_wake_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

bool QuitSignals::Requested() const {
  return g_requested;
}

bool QuitSignals::TakeRequest() {
  {
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_requested.exchange(false)) return false;
    EmptyWakePipe();
  }
  g_taken.notify_all();
  return true;
}

int QuitSignals::WakeFd() const {
  return g_wake_pipe[0];
}

// The wake descriptor stays readable until the request is taken: after relaying one, the thread
// waits for that before it watches again.
void QuitSignals::Relay() {
  const auto stopped = [this] {
    std::uint64_t count = 0;
    return ::read(stop_fd_, &count, sizeof count) == sizeof count;
  };
  for (;;) {
    std::array<pollfd, 2> fds = {pollfd{stop_fd_, POLLIN, 0}, pollfd{WakeFd(), POLLIN, 0}};
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) return;
    if (fds[1].revents == 0) continue;
    // The handler writes its byte just before it sets the flag, and TakeRequest clears the flag
    // just before it empties the pipe: a byte without a request is one of those moments.
    if (!g_requested) {
      std::this_thread::yield();
      continue;
    }
    relay_();
    std::unique_lock<std::mutex> lock(g_mutex);
    bool stop = false;
    g_taken.wait(lock, [&] { return (stop = stopped()) || !g_requested; });
    if (stop) return;
  }
}

WaitResult WaitForInput(const QuitSignals& signals, int input_fd, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    if (signals.Requested()) return WaitResult::kQuit;
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return WaitResult::kTimeout;
      wait_ms = static_cast<int>(left);
    }
    std::array<pollfd, 2> fds = {pollfd{signals.WakeFd(), POLLIN, 0}, pollfd{input_fd, POLLIN, 0}};
    const nfds_t count = input_fd >= 0 ? 2 : 1;
    const int ready = ::poll(fds.data(), count, wait_ms);
    if (ready < 0 && errno != EINTR) return WaitResult::kQuit;  // nothing left to wait on
    if (ready <= 0) continue;
    if (fds[0].revents != 0) return WaitResult::kQuit;
    if (count < 2 || fds[1].revents == 0) continue;
    // Bytes still to read come first; a hang-up without them is the end of the input.
    if ((fds[1].revents & POLLIN) != 0) return WaitResult::kInput;
    return WaitResult::kQuit;
  }
}

void PauseUnlessQuit(const QuitSignals& signals, int duration_ms) {
  if (duration_ms < 0) duration_ms = 0;
  if (WaitForInput(signals, -1, duration_ms) == WaitResult::kQuit) throw QuitRequested{};
}

}  // namespace console
