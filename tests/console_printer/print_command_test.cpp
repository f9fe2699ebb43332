// SPDX-License-Identifier: MIT
// The print command with real processes: it gets the whole job on its standard input, its
// failures are results, it is killed with everything it started when it runs over its time
// limit or a quit request comes; and the printer hands it exactly the jobs that reached LPT1.

#include "console/printer/print_command.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/printer/printer.h"
#include "console/printer/program_lookup.h"
#include "tests/support/temporary_folder.h"

namespace console {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;
using std::chrono::milliseconds;

struct PrintCommandFixture : ::testing::Test {
  static std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A command that keeps its standard input in `file`.
  static Words KeepInput(const fs::path& file) { return {"sh", "-c", "cat > \"$0\"", file}; }

  // Gone or a zombie: a killed process whose parent has not reaped it yet.
  static bool Gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto state = line.rfind(')');
    return state != std::string::npos && line.compare(state + 2, 1, "Z") == 0;
  }
  // A killed process can take a moment to end; waits a bounded while.
  static bool EndsSoon(pid_t pid) {
    for (int i = 0; i < 200 && !Gone(pid); ++i) std::this_thread::sleep_for(milliseconds(10));
    return Gone(pid);
  }
  std::vector<pid_t> Pids(const fs::path& file) const {
    std::ifstream in(file);
    std::vector<pid_t> pids;
    for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
    return pids;
  }

  const test_support::TemporaryFolder temp{"print_command"};
  const fs::path folder = temp.path();
};

std::string BigJob() {
  std::string job;
  for (int i = 0; job.size() < 1'000'000; ++i)
    job += "\x1b(s1H Zeile " + std::to_string(i) + "\r\n";
  return job;
}

TEST_F(PrintCommandFixture, TheCommandGetsTheWholeJobAndItsWordsAsGiven) {
  const std::string job = BigJob();  // far more than a pipe holds
  EXPECT_EQ(PrintCommand(KeepInput(folder / "job")).Run(job), basics::IoResult::kOk);
  EXPECT_EQ(Contents(folder / "job"), job);

  EXPECT_EQ(PrintCommand(KeepInput(folder / "empty")).Run(""), basics::IoResult::kOk);
  EXPECT_TRUE(fs::exists(folder / "empty"));
  EXPECT_EQ(Contents(folder / "empty"), "");

  // No shell between: each word arrives as one argument, nothing expanded.
  const Words words = {
      "sh", "-c", "cat > /dev/null; printf '%s|' \"$@\" > \"$0\"", folder / "args", "a b", "$HOME",
      "*",  ""};
  EXPECT_EQ(PrintCommand(words).Run("x"), basics::IoResult::kOk);
  EXPECT_EQ(Contents(folder / "args"), "a b|$HOME|*||");
}

TEST_F(PrintCommandFixture, EveryWayToFailIsAFailureToldWithItsReason) {
  // SIGPIPE at its default: a command that stops reading must not end this test program.
  struct sigaction deflt {};
  deflt.sa_handler = SIG_DFL;
  struct sigaction previous {};
  ::sigaction(SIGPIPE, &deflt, &previous);
  struct Case {
    const char* what;
    Words words;
    std::string told;  // the start of the reason the listener gets
    bool reads_a_small_job = false;
  };
  const Case cases[] = {
      {"cannot start", {"diarix-no-such-print-command"}, "cannot start: "},
      {"not a program", {folder.string()}, "cannot start: "},
      {"exit status 3", {"sh", "-c", "cat > /dev/null; exit 3"}, "exit status 3"},
      {"killed by a signal", {"sh", "-c", "kill -9 $$"}, "killed by signal 9"},
      {"stops reading and exits 0",
       {"sh", "-c", "head -c 10 > /dev/null"},
       "ended before it read the whole job",
       true},
      {"reads nothing and exits 0", {"true"}, "ended before it read the whole job"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintCommand command(c.words, milliseconds(5000));
    std::vector<std::string> told;
    command.TellFailuresTo([&told](std::string_view line) { told.emplace_back(line); });
    EXPECT_NE(command.Run(BigJob()), basics::IoResult::kOk);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("diarix: print command " + c.words.front() + ": " + c.told, 0), 0u)
        << told[0];
    // A small job fits into the pipe whole, read or not.
    told.clear();
    EXPECT_EQ(command.Run("job\r\n") == basics::IoResult::kOk, c.reads_a_small_job);
    EXPECT_EQ(told.size(), c.reads_a_small_job ? 0u : 1u);
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
}

// `print-command = lpt2pdf - --print` after `make run`: lpt2pdf is in the build folder beside
// the diary, not on PATH. A bare name is looked up in PATH first, then beside the running
// program; a name with a slash is taken as written.
TEST_F(PrintCommandFixture, ABareNameIsFoundOnPathThenBesideTheRunningProgram) {
  const fs::path on_path = folder / "bin";
  const fs::path beside = folder / "build";
  fs::create_directories(on_path);
  fs::create_directories(beside);
  for (const fs::path& program : {on_path / "both", beside / "both", beside / "lpt2pdf"}) {
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  std::ofstream(beside / "plain") << "not runnable\n";
  const std::string path_value = "/nonexistent:" + on_path.string();

  EXPECT_EQ(FindProgram("both", path_value.c_str(), beside).path, on_path / "both");
  EXPECT_EQ(FindProgram("lpt2pdf", path_value.c_str(), beside).path, beside / "lpt2pdf");
  EXPECT_EQ(FindProgram("./some/where", path_value.c_str(), beside).path, "./some/where");

  for (const char* missing : {"plain", "nowhere"}) {
    SCOPED_TRACE(missing);
    const FoundProgram found = FindProgram(missing, path_value.c_str(), beside);
    EXPECT_TRUE(found.path.empty());
    EXPECT_EQ(found.reason, "no program " + std::string(missing) + " in PATH (" + path_value +
                                ") nor beside the diary in " + beside.string());
  }
  EXPECT_EQ(FindProgram("nowhere", nullptr, {}).reason, "no program nowhere in PATH (empty)");

  // The running program's own folder: this test program's.
  const fs::path self = RunningProgramFolder();
  EXPECT_TRUE(fs::exists(self / "console_printer_tests")) << self;
}

TEST_F(PrintCommandFixture, OverTheTimeLimitItIsKilledWithWhatItStarted) {
  // The command starts a helper of its own, writes both process ids and waits.
  const fs::path pids = folder / "pids";
  const Words words = {"sh", "-c", "sleep 30 & echo $! $$ > \"$0\"; cat > /dev/null; wait", pids};
  EXPECT_EQ(PrintCommand(words, milliseconds(300)).Run("job\r\n"), basics::IoResult::kDeviceError);
  const auto started = Pids(pids);
  ASSERT_EQ(started.size(), 2u);
  for (const pid_t pid : started) EXPECT_TRUE(EndsSoon(pid)) << pid;
}

TEST_F(PrintCommandFixture, WhatTheCommandLeavesRunningIsEndedWithIt) {
  // The command reads the whole job and exits 0, leaving a helper in its process group, and
  // one in a session of its own (setsid), outside the group.
  for (const char* start : {"sleep 300", "setsid sleep 300"}) {
    SCOPED_TRACE(start);
    const fs::path pids = folder / "pids";
    const Words words = {"sh", "-c", std::string(start) + " & echo $! > \"$0\"; cat > /dev/null",
                         pids};
    EXPECT_EQ(PrintCommand(words, milliseconds(5000)).Run("job\r\n"), basics::IoResult::kOk);
    const auto started = Pids(pids);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(EndsSoon(started[0]));
  }
}

TEST_F(PrintCommandFixture, AQuitRequestKillsTheCommandAndIsPassedOn) {
  const fs::path pids = folder / "pids";
  const Words words = {"sh", "-c", "echo $$ > \"$0\"; exec sleep 30", pids};
  int asked = 0;
  // The default limit of 10 s: only the quit request ends this early.
  EXPECT_THROW(PrintCommand(words).Run("job", [&] { return fs::exists(pids) && ++asked == 3; }),
               QuitRequested);
  const auto started = Pids(pids);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(Gone(started[0]));  // reaped before the throw
}

TEST_F(PrintCommandFixture, ThePrinterHandsOnOnlyJobsThatReachedThePortInFull) {
  const fs::path lpt1 = folder / "LPT1";
  const fs::path job = folder / "job";
  Printer printer(lpt1, {}, KeepInput(job));
  ASSERT_EQ(printer.Open(), basics::IoResult::kOk);
  ASSERT_EQ(printer.Write("before any job\r\n"), basics::IoResult::kOk);
  printer.BeginJob();
  ASSERT_EQ(printer.Write("Montag\r\n"), basics::IoResult::kOk);
  ASSERT_EQ(printer.Write(std::string("\x1b"
                                      "E\0\r\n",
                                      5)),
            basics::IoResult::kOk);
  EXPECT_EQ(printer.EndJob(), basics::IoResult::kOk);
  EXPECT_EQ(Contents(job), std::string("Montag\r\n\x1b"
                                       "E\0\r\n",
                                       13));
  EXPECT_EQ(Contents(lpt1), "before any job\r\n" + Contents(job));
  ASSERT_EQ(printer.Close(), basics::IoResult::kOk);

  // A port that fails a write: that job goes nowhere else either.
  fs::remove(job);
  fs::create_symlink("/dev/full", folder / "full");
  Printer full(folder / "full", {}, KeepInput(job));
  ASSERT_EQ(full.Open(), basics::IoResult::kOk);
  full.BeginJob();
  EXPECT_NE(full.Write("page\r\n"), basics::IoResult::kOk);
  EXPECT_EQ(full.EndJob(), basics::IoResult::kOk);
  EXPECT_FALSE(fs::exists(job));

  // A command that fails: the job is in LPT1 all the same, and the failure is passed on.
  Printer failing(folder / "LPT1b", {}, {"false"});
  std::vector<std::string> told;
  failing.TellFailuresTo([&told](std::string_view line) { told.emplace_back(line); });
  ASSERT_EQ(failing.Open(), basics::IoResult::kOk);
  failing.BeginJob();
  ASSERT_EQ(failing.Write("page\r\n"), basics::IoResult::kOk);
  EXPECT_EQ(failing.EndJob(), basics::IoResult::kDeviceError);
  EXPECT_EQ(Contents(folder / "LPT1b"), "page\r\n");
  EXPECT_EQ(told, std::vector<std::string>{"diarix: print command false: exit status 1"});
}

}  // namespace
}  // namespace console
