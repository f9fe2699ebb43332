// SPDX-License-Identifier: MIT
#include "console/terminal/crash_restore.h"

#include <curses.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>

namespace console {
namespace {

// Puts handlers on fatal signals and std::terminate that both go through RestoreOnce, so endwin
// runs once whichever comes first, and then let the process die. The constructor keeps the earlier
// handlers in globals for the destructor to put back, so only one instance may live at a time.
constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, kFatalSignals.size()> g_previous{};
std::terminate_handler g_previous_terminate = nullptr;
std::atomic<bool> g_restored{false};

void RestoreOnce() {
  // After std::terminate, the abort raises SIGABRT and enters OnFatalSignal too; the exchange
  // keeps that second pass from calling endwin again.
  if (!g_restored.exchange(true)) endwin();
}

extern "C" void OnFatalSignal(int signal) {
  RestoreOnce();
  // SA_RESETHAND put the default action back: raised again, the signal ends the process.
  std::raise(signal);
}

[[noreturn]] void OnTerminate() {
  RestoreOnce();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

CrashRestore::CrashRestore() {
  g_restored = false;
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  // SA_NODEFER leaves the signal unblocked inside its own handler, so the std::raise there takes
  // effect at once.
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    ::sigaction(kFatalSignals[i], &action, &g_previous[i]);
  g_previous_terminate = std::set_terminate(OnTerminate);
}

CrashRestore::~CrashRestore() {
  std::set_terminate(g_previous_terminate);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    ::sigaction(kFatalSignals[i], &g_previous[i], nullptr);
  g_restored = true;  // the console's own endwin came first
}

}  // namespace console
