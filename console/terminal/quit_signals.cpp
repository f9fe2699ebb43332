// SPDX-License-Identifier: MIT
#include "console/terminal/quit_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>

#include "console/console.h"

namespace console {
namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_requested = 0;
int g_wake_pipe[2] = {-1, -1};
std::array<struct sigaction, kQuitSignals.size()> g_previous{};

extern "C" void OnQuitSignal(int /*signal*/) {
  const int saved_errno = errno;
  g_requested = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

// Consoles may overlap (a new one made before the old one is gone): the handlers and the pipe
// are set up by the first and taken down by the last.
int g_instances = 0;

QuitSignals::QuitSignals() {
  if (g_instances++ > 0) return;
  g_requested = 0;
  if (::pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_wake_pipe[0] = g_wake_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking call returns and the wait sees the request
  for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
    ::sigaction(kQuitSignals[i], &action, &g_previous[i]);
  }
}

QuitSignals::~QuitSignals() {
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
  return g_requested != 0;
}

int QuitSignals::WakeFd() const {
  return g_wake_pipe[0];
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
