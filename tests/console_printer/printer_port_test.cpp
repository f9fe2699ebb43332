// SPDX-License-Identifier: MIT
// The printer port as the file LPT1: appending, its mode, and DOS results for failures; LPT1 as
// a named pipe whose reader is slow, stops reading or goes away, and a quit while it waits.

#include "console/printer/printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "console/console.h"
#include "tests/support/temporary_folder.h"

namespace console {
namespace {

namespace fs = std::filesystem;

struct PrinterFixture : ::testing::Test {
  std::string Contents() const {
    std::ifstream in(folder / "LPT1", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  const test_support::TemporaryFolder temp{"printer_port"};
  const fs::path folder = temp.path();
};

TEST_F(PrinterFixture, CreatesLpt1PrivateAndWritesBeforeReturning) {
  ::umask(022);
  PrinterPort port(folder / "LPT1");
  ASSERT_EQ(port.Open(), basics::IoResult::kOk);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "LPT1").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Every byte, a NUL and an escape sequence too, is in the file while the port stays open.
  const std::string bytes("\x1b&l1O\0Zeile\r\n", 13);
  ASSERT_EQ(port.Write(bytes), basics::IoResult::kOk);
  EXPECT_EQ(Contents(), bytes);
  ASSERT_EQ(port.Close(), basics::IoResult::kOk);
}

TEST_F(PrinterFixture, AppendsToWhatIsThere) {
  { std::ofstream(folder / "LPT1", std::ios::binary) << "earlier\r\n"; }
  PrinterPort port(folder / "LPT1");
  ASSERT_EQ(port.Open(), basics::IoResult::kOk);
  ASSERT_EQ(port.Write("later"), basics::IoResult::kOk);
  ASSERT_EQ(port.Close(), basics::IoResult::kOk);
  ASSERT_EQ(port.Open(), basics::IoResult::kOk);
  ASSERT_EQ(port.Write("!"), basics::IoResult::kOk);
  EXPECT_EQ(Contents(), "earlier\r\nlater!");
}

TEST_F(PrinterFixture, FailuresAreDosResults) {
  PrinterPort missing_folder(folder / "no-such-folder" / "LPT1");
  EXPECT_EQ(missing_folder.Open(), basics::IoResult::kPathNotFound);
  EXPECT_EQ(missing_folder.Write("x"), basics::IoResult::kFileNotOpen);
  EXPECT_EQ(missing_folder.Close(), basics::IoResult::kFileNotOpen);

  // A device that takes no more, in the place of a printer.
  fs::create_symlink("/dev/full", folder / "LPT1");
  PrinterPort full(folder / "LPT1");
  ASSERT_EQ(full.Open(), basics::IoResult::kOk);
  EXPECT_EQ(full.Write("page"), basics::IoResult::kWriteFailed);
  EXPECT_EQ(full.Close(), basics::IoResult::kOk);
  EXPECT_EQ(full.Close(), basics::IoResult::kFileNotOpen);
}

TEST_F(PrinterFixture, ASymlinkToADeviceThatIsGoneFailsAndCreatesNothing) {
  fs::create_directories(folder / "dev");
  fs::create_symlink(folder / "dev" / "lp0", folder / "LPT1");
  PrinterPort port(folder / "LPT1");
  EXPECT_EQ(port.Open(), basics::IoResult::kPathNotFound);
  EXPECT_FALSE(fs::exists(folder / "dev" / "lp0"));
  EXPECT_EQ(port.Write("x"), basics::IoResult::kFileNotOpen);
}

TEST_F(PrinterFixture, ASymlinkLeadsToTheDevice) {
  { std::ofstream(folder / "device", std::ios::binary); }  // the device node's stand-in
  fs::create_symlink(folder / "device", folder / "LPT1");
  PrinterPort port(folder / "LPT1");
  ASSERT_EQ(port.Open(), basics::IoResult::kOk);
  ASSERT_EQ(port.Write("E"), basics::IoResult::kOk);
  EXPECT_TRUE(fs::is_symlink(folder / "LPT1"));
  EXPECT_EQ(fs::file_size(folder / "device"), 1u);
}

TEST_F(PrinterFixture, AYearFileIsNeverPrintedInto) {
  // A year file reached through the link, by its name or by its size, and an LPT1 of a year
  // file's size itself (a hard link to one): each open fails and no byte changes.
  fs::create_directories(folder / "diarix");
  const std::string year(359660, '\0');
  const std::string leap(360640, '\0');
  { std::ofstream(folder / "diarix" / "1990", std::ios::binary) << "short"; }
  { std::ofstream(folder / "copy", std::ios::binary) << leap; }
  { std::ofstream(folder / "alone", std::ios::binary) << year; }
  struct Case {
    const char* name;
    fs::path target;  // empty: LPT1 is a hard link of "alone"
    std::uintmax_t size;
  };
  const Case cases[] = {{"by name", folder / "diarix" / "1990", 5},
                        {"by size", folder / "copy", leap.size()},
                        {"hard link", {}, year.size()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder / "LPT1");
    if (c.target.empty())
      fs::create_hard_link(folder / "alone", folder / "LPT1");
    else
      fs::create_symlink(c.target, folder / "LPT1");
    PrinterPort port(folder / "LPT1");
    EXPECT_EQ(port.Open(), basics::IoResult::kAccessDenied);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(fs::file_size(folder / "LPT1"), c.size);
  }
}

TEST_F(PrinterFixture, ASymlinkToACharacterDeviceOrAPipeKeepsWorking) {
  fs::create_symlink("/dev/null", folder / "LPT1");
  PrinterPort device(folder / "LPT1");
  ASSERT_EQ(device.Open(), basics::IoResult::kOk);
  EXPECT_EQ(device.Write("page\r\n"), basics::IoResult::kOk);
  EXPECT_EQ(device.Close(), basics::IoResult::kOk);
  EXPECT_TRUE(fs::is_symlink(folder / "LPT1"));
}

// LPT1 as a named pipe, read from this process through its own descriptor.
struct PipePrinterFixture : PrinterFixture {
  void SetUp() override { ASSERT_EQ(::mkfifo(Lpt1().c_str(), 0600), 0); }
  void TearDown() override { StopReading(); }
  fs::path Lpt1() const { return folder / "LPT1"; }

  // A reader that has opened the pipe; the pipe holds one page (4 KiB), so a larger job waits
  // for the reader.
  void StartReading() {
    reader = ::open(Lpt1().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  }
  void StopReading() {
    if (reader >= 0) ::close(reader);
    reader = -1;
  }
  // Everything the pipe holds now.
  std::string Drain() const {
    std::string got;
    for (std::string chunk; !(chunk = ReadSome(4096)).empty();) got += chunk;
    return got;
  }
  std::string ReadSome(std::size_t at_most) const {
    std::string chunk(at_most, '\0');
    const ssize_t n = ::read(reader, chunk.data(), at_most);
    chunk.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return chunk;
  }

  int reader = -1;
};

std::string Job(std::size_t size) {
  std::string job;
  for (std::size_t i = 0; job.size() < size; ++i) job += "Zeile " + std::to_string(i) + "\r\n";
  job.resize(size);
  return job;
}

bool SigpipePendingOrBlocked() {
  sigset_t set;
  sigemptyset(&set);
  sigpending(&set);
  if (sigismember(&set, SIGPIPE) == 1) return true;
  pthread_sigmask(SIG_SETMASK, nullptr, &set);
  return sigismember(&set, SIGPIPE) == 1;
}

TEST_F(PipePrinterFixture, NobodyReadingFailsTheOpenAtOnce) {
  PrinterPort port(Lpt1());
  EXPECT_EQ(port.Open(), basics::IoResult::kDeviceError);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(fs::status(Lpt1()).type(), fs::file_type::fifo);
}

TEST_F(PipePrinterFixture, AReaderThatGoesAwayFailsTheWriteWithoutSigpipe) {
  // SIGPIPE at its default: a write that raised it would end this test program.
  struct sigaction previous {};
  struct sigaction deflt {};
  deflt.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &deflt, &previous);

  StartReading();
  PrinterPort port(Lpt1());
  ASSERT_EQ(port.Open(), basics::IoResult::kOk);
  ASSERT_EQ(port.Write("first line\r\n"), basics::IoResult::kOk);
  EXPECT_EQ(Drain(), "first line\r\n");
  StopReading();
  EXPECT_EQ(port.Write("second line\r\n"), basics::IoResult::kWriteFailed);
  EXPECT_EQ(port.Write("third line\r\n"), basics::IoResult::kWriteFailed);  // and stays failed
  EXPECT_FALSE(SigpipePendingOrBlocked());
  EXPECT_EQ(port.Close(), basics::IoResult::kOk);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

TEST_F(PipePrinterFixture, ASlowReaderGetsEveryByteInOrder) {
  // 1 KiB every 10 ms: the job takes longer than the stall limit, yet the printer never stops
  // taking bytes for that long.
  StartReading();
  std::atomic<int> waits{0};
  PrinterPort port(
      Lpt1(), [&] { return ++waits < 0; }, std::chrono::milliseconds(500));
  ASSERT_EQ(port.Open(), basics::IoResult::kOk);
  const std::string job = Job(64 * 1024);
  std::string got;
  std::thread slow([&] {
    while (got.size() < job.size()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      got += ReadSome(1024);
    }
  });
  EXPECT_EQ(port.Write(job), basics::IoResult::kOk);
  slow.join();
  EXPECT_EQ(got, job);
  EXPECT_GT(waits, 0) << "the write never had to wait";
}

TEST_F(PipePrinterFixture, APrinterThatTakesNothingFailsAfterTheStallLimit) {
  StartReading();
  PrinterPort port(Lpt1(), {}, std::chrono::milliseconds(200));
  ASSERT_EQ(port.Open(), basics::IoResult::kOk);
  const std::string job = Job(20'000);
  EXPECT_EQ(port.Write(job), basics::IoResult::kDeviceError);
  // What the pipe took is the job's beginning, and the port is still usable afterwards.
  const std::string taken = Drain();
  EXPECT_GT(taken.size(), 0u);
  EXPECT_LT(taken.size(), job.size());
  EXPECT_EQ(taken, job.substr(0, taken.size()));
  EXPECT_EQ(port.Write("next\r\n"), basics::IoResult::kOk);
  EXPECT_EQ(Drain(), "next\r\n");
}

TEST_F(PipePrinterFixture, AQuitRequestEndsTheWaitForTheStalledPrinter) {
  StartReading();
  int asked = 0;
  // The default stall limit of 10 s: only the quit request can end this write early.
  PrinterPort port(Lpt1(), [&] { return ++asked == 3; });
  ASSERT_EQ(port.Open(), basics::IoResult::kOk);
  EXPECT_THROW(port.Write(Job(20'000)), QuitRequested);
  EXPECT_EQ(asked, 3);
  // A write that never waits does not ask.
  Drain();
  EXPECT_EQ(port.Write("x"), basics::IoResult::kOk);
  EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace console
