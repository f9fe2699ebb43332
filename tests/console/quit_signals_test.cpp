// SPDX-License-Identifier: MIT
// The quit signals both real consoles share: a request from any thread, taken once or left
// standing, instances that overlap, and the relay for a wait that watches no descriptor.

#include "console/quit_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include "console/console.h"

namespace console {
namespace {

using Clock = std::chrono::steady_clock;

bool Readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) == 1;
}

// Raised on a thread of its own, as a signal may land on the sound thread.
void RaiseElsewhere(int signal_number) {
  std::thread([signal_number] { ::raise(signal_number); }).join();
}

void ExpectDefaultHandler(int signal_number) {
  struct sigaction now {};
  ASSERT_EQ(::sigaction(signal_number, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << signal_number;
}

TEST(QuitSignals, ASignalIsARequestThatStandsUntilItIsTaken) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    {
      QuitSignals signals;
      EXPECT_FALSE(signals.Requested());
      EXPECT_EQ(WaitForInput(signals, -1, 20), WaitResult::kTimeout);
      std::thread sender([signal_number] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ::raise(signal_number);
      });
      const auto start = Clock::now();
      EXPECT_EQ(WaitForInput(signals, -1, 10000), WaitResult::kQuit);
      sender.join();
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
      // Not taken: every later wait ends at once.
      EXPECT_TRUE(signals.Requested());
      EXPECT_TRUE(Readable(signals.WakeFd()));
      EXPECT_THROW(PauseUnlessQuit(signals, 10000), QuitRequested);

      RaiseElsewhere(signal_number);  // a second signal before the take: still one request
      EXPECT_TRUE(signals.TakeRequest());
      EXPECT_FALSE(signals.TakeRequest());
      EXPECT_FALSE(signals.Requested());
      EXPECT_FALSE(Readable(signals.WakeFd()));
      EXPECT_EQ(WaitForInput(signals, -1, 20), WaitResult::kTimeout);
    }
    ExpectDefaultHandler(signal_number);
  }
}

TEST(QuitSignals, OverlappingInstancesShareOneRequestAndTheLastRestoresTheHandlers) {
  auto first = std::make_unique<QuitSignals>();
  auto second = std::make_unique<QuitSignals>();
  RaiseElsewhere(SIGTERM);
  EXPECT_TRUE(first->Requested());
  EXPECT_TRUE(second->Requested());
  EXPECT_EQ(first->WakeFd(), second->WakeFd());
  first.reset();
  EXPECT_TRUE(second->TakeRequest());
  RaiseElsewhere(SIGTERM);  // still handled: one instance lives
  EXPECT_TRUE(second->Requested());
  second.reset();
  ExpectDefaultHandler(SIGTERM);
  // A request left standing is gone for the next first instance.
  QuitSignals fresh;
  EXPECT_FALSE(fresh.Requested());
  EXPECT_FALSE(Readable(fresh.WakeFd()));
}

TEST(QuitSignals, TheRelayRunsOnceForEachRequestAsItComes) {
  std::atomic<int> relayed{0};
  QuitSignals signals([&relayed] { ++relayed; });
  const auto relayed_reaches = [&relayed](int count) {
    const auto give_up = Clock::now() + std::chrono::seconds(5);
    while (relayed < count && Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return relayed == count;
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(relayed, 0) << "no signal, nothing relayed";
  RaiseElsewhere(SIGHUP);
  EXPECT_TRUE(relayed_reaches(1));
  RaiseElsewhere(SIGINT);  // the request still stands
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(relayed, 1);
  EXPECT_TRUE(signals.TakeRequest());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(relayed, 1) << "taking the request relays nothing";
  RaiseElsewhere(SIGTERM);
  EXPECT_TRUE(relayed_reaches(2));
}

}  // namespace
}  // namespace console
