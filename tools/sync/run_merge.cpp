// SPDX-License-Identifier: MIT
#include "tools/sync/run_merge.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "basics/file_layer.h"
#include "basics/translation.h"
#include "diarix_version.h"
#include "storage/journal.h"
#include "storage/journal_files.h"
#include "storage/line_merge.h"
#include "storage/year_file.h"
#include "tools/sync/repository_files.h"

namespace diarix_sync {
namespace {

namespace fs = std::filesystem;
using basics::IoResult;

// Only marked for translation here; RunMerge passes it through Tr when it prints it. The numbers
// at its end are those of MergeExit and must change with it.
constexpr const char* kUsage = basics::TrNoop(
    "Usage: diarix-merge BASE OURS THEIRS [NAME]\n"
    "\n"
    "git's merge driver for diary year files (%O %A %B %P): merges THEIRS into\n"
    "OURS line by line, from the common version BASE (an empty BASE: the file was\n"
    "made on both sides, and neither is preferred). A line changed differently on\n"
    "both sides keeps ours in its place and moves theirs to the first empty line\n"
    "of the same day; with none left it goes to rescue.txt in the diary's state\n"
    "folder and is named on standard error. NAME, the year file's name (1990),\n"
    "gives the dates.\n"
    "\n"
    "  -h, --help     this text\n"
    "      --version  the version\n"
    "\n"
    "Exit status: 0 merged, 1 merged with lines put into rescue.txt, 2 a wrong\n"
    "command line, 3 not year files of one size or a failed read or write (OURS\n"
    "is left as it was).\n");

// No year file is larger than a leap year's.
constexpr std::uint64_t kLargestYearFile =
    static_cast<std::uint64_t>(366 + 2) * storage::kLinesPerDay * storage::kRecordSize;

// Callers return its result at once, before Merge is entered, so a wrong command line reads and
// writes no file and adds no line to the outcomes file.
int Fail(std::ostream& err, const std::string& message) {
  err << "diarix-merge: " << message << "\n"
      << basics::Fill(basics::Tr("Try '{1} --help'.\n"), {"diarix-merge"});
  return static_cast<int>(MergeExit::kUsage);
}

// The whole of a regular file no larger than a year file; an error text otherwise.
std::optional<std::vector<std::uint8_t>> ReadSmallFile(const fs::path& path, std::string& error) {
  auto& files = basics::PosixFiles();
  basics::Descriptor file;
  // O_NONBLOCK keeps the open of a named pipe from waiting for a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one. Both get as far as the IsRegular test, which turns
  // them away.
  if (files.Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, file) != IoResult::kOk) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  basics::FileStatus status;
  if (file.Status(status) != IoResult::kOk) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if (!status.IsRegular()) {
    error = "not a regular file";
    return std::nullopt;
  }
  // Checked before the buffer below is made, so a huge file costs no memory. An empty file passes,
  // as BASE may be empty.
  if (status.size > kLargestYearFile) {
    error = "larger than a year file";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(status.size);
  std::size_t done = 0;
  // A file that shrank after its size was taken gives fewer bytes than asked for; that counts as a
  // failure, not as a shorter version.
  if (file.ReadFullAt(0, bytes, done) != IoResult::kOk || done != bytes.size()) {
    error = "cannot be read whole";
    return std::nullopt;
  }
  return bytes;
}

// Whether `size` is that of a year file: of `year` when the name gives one, else of any year.
bool IsYearFileSize(std::uint64_t size, int year) {
  const auto of = [](int y) {
    return static_cast<std::uint64_t>(storage::GeneratedRecordCount(y)) * storage::kRecordSize;
  };
  // A year of 0 means that the name gave none. The two lengths are then taken from 1990, a common
  // year, and 1992, a leap year.
  if (year > 0) return size == of(year);
  return size == of(1990) || size == of(1992);
}

// git's way to learn how this run ended, when diarix-sync asked for it.
void TellOutcome(MergeExit exit) {
  // Syncer sets this variable for the git it starts, and the driver inherits it. In a merge
  // started by hand it is normally unset and nothing is recorded.
  const char* file = std::getenv(std::string(kMergeOutcomesVariable).c_str());
  if (file == nullptr || file[0] == '\0') return;
  auto& files = basics::PosixFiles();
  basics::Descriptor out;
  // Appending matters, as git runs the driver once for each file and every run adds its line. A
  // file that cannot be opened is passed over in silence: SettleConflicts then counts fewer
  // rescued runs than conflicting year files and undoes the merge.
  if (files.Open(file, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600, out) != IoResult::kOk)
    return;
  // The bare number is what SettleConflicts compares: "1" is a rescued run, "0" a merged one, and
  // anything else, such as "3", makes it undo the merge.
  const std::string line = std::to_string(static_cast<int>(exit)) + "\n";
  out.WriteAll(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
  out.Sync();
}

// Works on copies in memory: reads the three versions, checks their sizes, merges into the copy of
// ours, saves lines without a place and replaces OURS last. Every kRefused return therefore leaves
// the file OURS as it was.
MergeExit Merge(const std::vector<std::string>& names, std::ostream& err,
                const fs::path& state_folder) {
  // git hands the driver temporary files, so the name of OURS says nothing about the year; the
  // fourth argument does. Without it the name of OURS has to serve.
  const std::string shown = names.size() == 4 ? names[3] : names[1];
  const std::string file_name = fs::path(shown).filename().string();
  // 0 stands for an unknown year and makes IsYearFileSize accept either length. std::stoi is
  // reached only for a name that passed as a year file's.
  const int year = IsYearFileName(file_name) ? std::stoi(file_name) : 0;
  std::vector<std::vector<std::uint8_t>> versions;
  static constexpr const char* kRoles[] = {"BASE", "OURS", "THEIRS"};
  // The order of names, kRoles and versions must stay the same, as the index ties them together
  // here and the references below pick by position.
  for (std::size_t i = 0; i < 3; ++i) {
    std::string error;
    auto bytes = ReadSmallFile(names[i], error);
    if (!bytes) {
      // TRANSLATORS: {2} is BASE, OURS or THEIRS, {3} that file's name.
      err << basics::Fill(basics::Tr("diarix-merge: {1}: {2} {3}: {4}; nothing merged"),
                          {shown, kRoles[i], names[i], error})
          << "\n";
      return MergeExit::kRefused;
    }
    versions.push_back(std::move(*bytes));
  }
  const std::vector<std::uint8_t>& base = versions[0];
  std::vector<std::uint8_t>& ours = versions[1];
  const std::vector<std::uint8_t>& theirs = versions[2];
  // A file made on both sides has an empty base: then neither side is the one to keep.
  const bool made_on_both = base.empty();
  // Past this test ours and theirs have one length, and so has base unless it is empty. With the
  // name 1990, two files of a leap year's length are refused although they match each other.
  if (!IsYearFileSize(ours.size(), year) || ours.size() != theirs.size() ||
      (!made_on_both && base.size() != ours.size())) {
    err << basics::Fill(basics::Tr("diarix-merge: {1}: not year files of one size (base {2}, ours "
                                   "{3}, theirs {4} bytes); nothing merged"),
                        {shown, std::to_string(base.size()), std::to_string(ours.size()),
                         std::to_string(theirs.size())})
        << "\n";
    return MergeExit::kRefused;
  }
  // The result is built in `ours`, still only in memory; the file changes at ReplaceFile below.
  const storage::MergeReport report = made_on_both
                                          ? storage::MergeYearFilesSymmetric(ours, theirs)
                                          : storage::MergeYearFilesThreeWay(base, ours, theirs);
  // The rescue file first: a line is in it, durably, before the result that lacks it is given.
  if (!report.Clean()) {
    auto journal_files = storage::MakePosixJournalFiles(state_folder);
    const fs::path rescue = journal_files->PathOf(storage::kRescueName);
    // A merge that is tried again (after one that was undone) finds its lines there already.
    std::vector<std::uint8_t> held;
    // A missing rescue file is the normal first case and leaves `held` empty. Any other failure is
    // refused below, since without the old text it is unknown which lines are there already.
    const IoResult read = journal_files->Read(storage::kRescueName, held);
    const std::string already(held.begin(), held.end());
    std::vector<storage::UnplacedLine> fresh;
    for (const auto& line : report.unplaced) {
      // A line counts as held when its whole rescue text occurs in the file, so the search relies
      // on RescueText giving the same text for the same line on every run.
      if (already.find(storage::RescueText(file_name, year, line)) == std::string::npos)
        fresh.push_back(line);
    }
    if ((read != IoResult::kOk && read != IoResult::kFileNotFound) ||
        storage::RescueUnplacedLines(*journal_files, file_name, year, fresh) != IoResult::kOk) {
      err << basics::Fill(basics::Tr("diarix-merge: {1}: cannot write {2}; nothing merged"),
                          {shown, rescue.string()})
          << "\n";
      return MergeExit::kRefused;
    }
    // Goes over all unplaced lines, not just the fresh ones, so a repeated merge names those it
    // found in the file too.
    for (const auto& line : report.unplaced) {
      std::string text = storage::RescueText(file_name, year, line);
      // The message goes on after the text, so the line's own newline would split it in two.
      if (!text.empty() && text.back() == '\n') text.pop_back();
      // TRANSLATORS: {1} is the line as the rescue file holds it.
      err << basics::Fill(basics::Tr("diarix-merge: {1}; it is in {2}"), {text, rescue.string()})
          << "\n";
    }
  }
  // If this fails, lines already put into the rescue file stay there; the next try finds them and
  // does not add them twice.
  if (basics::ReplaceFile(basics::PosixFiles(), names[1], ours) != IoResult::kOk) {
    err << basics::Fill(basics::Tr("diarix-merge: {1}: cannot write {2}: {3}; nothing merged"),
                        {shown, names[1], std::strerror(errno)})
        << "\n";
    return MergeExit::kRefused;
  }
  // kRescued is not zero, so git marks the path as conflicting although OURS holds the finished
  // result. SettleConflicts later adds such files and commits the merge.
  return report.Clean() ? MergeExit::kClean : MergeExit::kRescued;
}

}  // namespace

// Sorts the arguments into options and names, then hands three or four names to Merge. Arguments
// are taken in order, so --help wins over a wrong option after it but not over one before it.
int RunMerge(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             const fs::path& state_folder) {
  std::vector<std::string> names;
  bool options_end = false;
  for (const auto& argument : arguments) {
    // After the first "--" everything is a name, which lets a file whose name begins with a dash
    // be given.
    if (!options_end && argument == "--") {
      options_end = true;
    } else if (!options_end && (argument == "--help" || argument == "-h")) {
      out << basics::Tr(kUsage);
      return 0;
    } else if (!options_end && argument == "--version") {
      out << "diarix-merge (diarix) " << diarix::kVersion << "\n";
      return 0;
    } else if (!options_end && argument.size() > 1 && argument.front() == '-') {
      return Fail(err, basics::Fill(basics::Tr("unknown option '{1}'"), {argument}));
    } else {
      names.push_back(argument);
    }
  }
  if (names.size() != 3 && names.size() != 4)
    return Fail(err, basics::Tr("takes BASE OURS THEIRS [NAME]"));
  const MergeExit exit = Merge(names, err, state_folder);
  // Reached by refused merges as well as finished ones, so the caller of git learns of both.
  TellOutcome(exit);
  return static_cast<int>(exit);
}

}  // namespace diarix_sync
