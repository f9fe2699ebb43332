// SPDX-License-Identifier: MIT
// The diary killed (SIGKILL) inside the journal's own work: before every call its files make
// while two lines are appended (open, write, fsync, close, folder fsync) and while the save of
// the month settles the journal (the rewrite under a temporary name, its fsync and rename, or
// the removal, and the folder's fsync). After each kill the next start writes back every line
// whose append had returned, no record holds anything but its old or its new bytes, and the
// journal is gone once the start is over.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "basics/file_layer.h"
#include "reliability_fixture.h"
#include "storage/journal_files.h"

namespace diary::testing {
namespace {

constexpr int kJanuaryRecords = 434;

// The real file layer, counting every call and ending the process with SIGKILL just before
// call number `kill_at` (0: never).
class KillingFileLayer final : public basics::FileLayer {
  using IoResult = basics::IoResult;

 public:
  explicit KillingFileLayer(int kill_at) : kill_at_(kill_at) {}
  int Calls() const { return calls_; }

  IoResult Open(const std::filesystem::path& path, int flags, unsigned mode,
                basics::Descriptor& file) override {
    Step();
    basics::Descriptor inner;
    const IoResult result = real_.Open(path, flags, mode, inner);
    // The descriptor's later calls must come here too.
    if (result == IoResult::kOk) file = basics::Descriptor(*this, Release(inner));
    return result;
  }
  IoResult Read(int fd, std::span<std::uint8_t> bytes, std::size_t& done) override {
    Step();
    return real_.Read(fd, bytes, done);
  }
  IoResult ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> bytes,
                  std::size_t& done) override {
    Step();
    return real_.ReadAt(fd, offset, bytes, done);
  }
  IoResult Write(int fd, std::span<const std::uint8_t> bytes, std::size_t& done) override {
    Step();
    return real_.Write(fd, bytes, done);
  }
  IoResult WriteAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                   std::size_t& done) override {
    Step();
    return real_.WriteAt(fd, offset, bytes, done);
  }
  IoResult Sync(int fd) override {
    Step();
    return real_.Sync(fd);
  }
  IoResult Allocate(int fd, std::uint64_t offset, std::uint64_t length) override {
    Step();
    return real_.Allocate(fd, offset, length);
  }
  IoResult Truncate(int fd, std::uint64_t size) override {
    Step();
    return real_.Truncate(fd, size);
  }
  IoResult Status(int fd, basics::FileStatus& status) override {
    Step();
    return real_.Status(fd, status);
  }
  IoResult Close(int fd) override {
    Step();
    return real_.Close(fd);
  }
  IoResult StatusOf(const std::filesystem::path& path, bool follow_symlink,
                    basics::FileStatus& status) override {
    Step();
    return real_.StatusOf(path, follow_symlink, status);
  }
  IoResult Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    Step();
    return real_.Rename(from, to);
  }
  IoResult Link(const std::filesystem::path& from, const std::filesystem::path& to) override {
    Step();
    return real_.Link(from, to);
  }
  IoResult Unlink(const std::filesystem::path& path) override {
    Step();
    return real_.Unlink(path);
  }
  IoResult MakeFolder(const std::filesystem::path& path, unsigned mode) override {
    Step();
    return real_.MakeFolder(path, mode);
  }
  IoResult SyncFolder(const std::filesystem::path& folder) override {
    Step();
    return real_.SyncFolder(folder);
  }

 private:
  // The number of an open descriptor of the real layer, which from now on is closed here.
  static int Release(basics::Descriptor& inner) {
    const int fd = ::dup(inner.fd());
    inner.Close();
    return fd;
  }
  void Step() {
    if (++calls_ == kill_at_) ::raise(SIGKILL);
  }

  basics::FileLayer& real_ = basics::PosixFiles();
  int kill_at_;
  int calls_ = 0;
};

// The journal's files on the killing layer, noting the layer's call count when each append
// has returned: from then on its line must survive.
class MarkingJournalFiles final : public storage::JournalFiles {
 public:
  MarkingJournalFiles(storage::JournalFiles& inner, const KillingFileLayer& layer)
      : inner_(inner), layer_(layer) {}
  std::vector<int> appended;

  std::filesystem::path PathOf(std::string_view name) const override { return inner_.PathOf(name); }
  storage::IoResult Read(std::string_view name, std::vector<std::uint8_t>& bytes) override {
    return inner_.Read(name, bytes);
  }
  storage::IoResult Append(std::string_view name, std::span<const std::uint8_t> bytes) override {
    const storage::IoResult result = inner_.Append(name, bytes);
    if (name == storage::kJournalName && result == storage::IoResult::kOk)
      appended.push_back(layer_.Calls());
    return result;
  }
  storage::IoResult Replace(std::string_view name, std::span<const std::uint8_t> bytes) override {
    return inner_.Replace(name, bytes);
  }
  storage::IoResult Rename(std::string_view from, std::string_view to) override {
    return inner_.Rename(from, to);
  }

 private:
  storage::JournalFiles& inner_;
  const KillingFileLayer& layer_;
};

class KilledInTheJournalTest : public ReliabilityTest {
 protected:
  // "text|amount" of record `r`.
  static std::string LineOf(const Bytes& file, int r) {
    storage::LineRecord record{};
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(r) * storage::kRecordSize,
                storage::kRecordSize, record.begin());
    const storage::RecordContents contents = storage::SplitRecord(record);
    return contents.text.str() + "|" + contents.amount.str();
  }
  // On 31 January lines 1 and 2 typed, End into February (January's save settles the journal),
  // Esc Esc; the journal's files on a layer that kills at call `kill_at`. Returns the marks.
  std::vector<int> RunScenario(int kill_at, int& calls) {
    KillingFileLayer layer(kill_at);
    auto inner = storage::MakePosixJournalFiles(StateFolder(), layer);
    MarkingJournalFiles journal_files(*inner, layer);
    UseJournalFiles(journal_files);
    StartConsole(Date(31, 1, 1990));
    TypeLine("Eins");
    TypeLine("Zwei");  // the line cursor went on to line 2 with the Enter that took line 1
    Extended(kEnd);
    con().QueueKey(kEsc);
    con().QueueKey(kEsc);
    RunDiary();
    UseStateFolderJournalFiles();
    calls = layer.Calls();
    return journal_files.appended;
  }
};

TEST_F(KilledInTheJournalTest, EveryLineWhoseAppendReturnedIsWrittenBack) {
  MakeYearFile(1990);
  const Bytes original = FileBytes(1990);
  const int one = storage::RecordNumber(31, 1, 1990, 1);
  const int two = storage::RecordNumber(31, 1, 1990, 2);
  int calls = 0;
  const std::vector<int> appended = RunScenario(0, calls);
  ASSERT_EQ(appended.size(), 2u);
  const Bytes saved = FileBytes(1990);
  ASSERT_EQ(LineOf(saved, one), "Eins|");
  ASSERT_EQ(LineOf(saved, two), "Zwei|");
  ASSERT_FALSE(std::filesystem::exists(JournalPath()));

  for (int k = 1; k <= calls; ++k) {
    SCOPED_TRACE("killed before journal call " + std::to_string(k));
    WriteYearFile(1990, original);
    std::filesystem::remove_all(StateFolder());
    const pid_t child = ::fork();
    if (child == 0) {
      int ignored = 0;
      RunScenario(k, ignored);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // The next start, on the real journal files.
    StartConsole(Date(31, 1, 1990));
    ASSERT_EQ(RunDiary(), 0);
    const Bytes after = FileBytes(1990);
    ASSERT_EQ(after.size(), original.size());
    // A save rewrites a month's empty records in the diary's own form: the lines are compared.
    for (int r = 0; r < static_cast<int>(after.size() / storage::kRecordSize); ++r) {
      const std::string line = LineOf(after, r);
      const bool is_old = line == LineOf(original, r);
      const bool is_new = r < kJanuaryRecords && line == LineOf(saved, r);
      ASSERT_TRUE(is_old || is_new) << "record " << r << ": " << line;
    }
    if (k > appended[0]) {
      ASSERT_EQ(LineOf(after, one), "Eins|");
    }
    if (k > appended[1]) {
      ASSERT_EQ(LineOf(after, two), "Zwei|");
    }
    ASSERT_FALSE(std::filesystem::exists(JournalPath()))
        << (reports_.empty() ? std::string() : reports_.front());
  }
}

}  // namespace
}  // namespace diary::testing
