// SPDX-License-Identifier: MIT
// The window console where no display is needed: the end of the program when there is none,
// and the waits before any window exists.

#include "console/sdl/window_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/temporary_folder.h"

namespace console {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TEST(WindowConsole, WithoutADisplayTheFirstDrawingEndsEveryWait) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // A drives folder that does not exist: nothing is made in it.
  const fs::path missing_folder = "/nonexistent/diarix-drives";
  auto console = MakeWindowConsole(missing_folder);
  // Everything that needs no picture works without one.
  EXPECT_EQ(console->OpenPrinter(), basics::IoResult::kPathNotFound);
  EXPECT_NO_THROW(console->Pause(10));
  EXPECT_FALSE(console->DisplayLost());

  console->SetColor(kYellow);  // the first drawing operation: the program goes on

  EXPECT_TRUE(console->DisplayLost());
  const std::string loss = console->DisplayLoss();
  EXPECT_TRUE(loss.starts_with("no screen: ")) << loss;
  EXPECT_GT(loss.size(), std::string_view("no screen: ").size());
  EXPECT_EQ(loss.find('\n'), std::string::npos) << loss;
  // Every wait ends at once with a quit request: the program's exit sequence runs.
  EXPECT_THROW(console->Pause(10000), QuitRequested);
  EXPECT_THROW(console->ReadKey(), QuitRequested);
  EXPECT_FALSE(fs::exists(missing_folder));
  ::unsetenv("SDL_VIDEODRIVER");
}

// Without a window system SDL would fall back to drivers that show nothing (offscreen, dummy) or
// take the text console (KMSDRM); only a named SDL_VIDEODRIVER may choose one of those.
TEST(WindowConsole, OpensOnlyAWindowThatShowsUnlessADriverIsNamed) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  const test_support::TemporaryFolder temp("window_console");
  const struct {
    const char* display;
    const char* driver;
    bool opens;
    const char* reason;
  } cases[] = {
      {nullptr, nullptr, false, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {":131", nullptr, false, "no window system answers (DISPLAY=:131, WAYLAND_DISPLAY not set)"},
      {nullptr, "", false, "neither DISPLAY nor WAYLAND_DISPLAY is set"},  // empty names none
      {nullptr, "dummy", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display != nullptr ? c.display : "no DISPLAY");
    if (c.display != nullptr) {
      ::setenv("DISPLAY", c.display, 1);
    } else {
      ::unsetenv("DISPLAY");
    }
    if (c.driver != nullptr) {
      ::setenv("SDL_VIDEODRIVER", c.driver, 1);
    } else {
      ::unsetenv("SDL_VIDEODRIVER");
    }
    std::string reason;
    const auto start = Clock::now();
    auto console = OpenWindowConsole(temp.path(), reason);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(console != nullptr, c.opens) << reason;
    if (!c.opens) {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
      EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    }
    if (console != nullptr) {
      EXPECT_FALSE(console->DisplayLost());
    }
  }
}

TEST(WindowConsole, PauseWithoutAWindowWaitsAndAQuitSignalEndsIt) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const test_support::TemporaryFolder temp("window_console");
  auto console = MakeWindowConsole(temp.path());
  auto start = Clock::now();
  console->Pause(100);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
  // Generous: a loaded machine may run late, but a pause never waits on for seconds.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));

  std::thread sender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(::getpid(), SIGTERM);
  });
  start = Clock::now();
  EXPECT_THROW(console->Pause(10000), QuitRequested);
  sender.join();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
  // One signal, one request: the next pause runs its time.
  EXPECT_NO_THROW(console->Pause(10));
}

TEST(WindowConsole, DateAndPrinterGoThroughTheDrivesFolder) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const test_support::TemporaryFolder temp("window_console");
  const fs::path& folder = temp.path();
  {
    auto console = MakeWindowConsole(folder);
    console->SetSystemDate(2100, 12, 30);
    EXPECT_EQ(console->GetSystemDate().weekday, 4);
    ASSERT_EQ(console->OpenPrinter(), basics::IoResult::kOk);
    EXPECT_EQ(console->WritePrinter("\x1b"
                                    "E"),
              basics::IoResult::kOk);
    EXPECT_EQ(console->ClosePrinter(), basics::IoResult::kOk);
  }
  EXPECT_EQ(fs::file_size(folder / "LPT1"), 2u);
}

}  // namespace
}  // namespace console
