// SPDX-License-Identifier: MIT
#include "tools/sync/sync.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "basics/file_layer.h"
#include "basics/translation.h"
#include "storage/folder_lock.h"
#include "tools/sync/git.h"
#include "tools/sync/repository_files.h"

namespace diarix_sync {
namespace {

namespace fs = std::filesystem;
using basics::ChildResult;

constexpr std::string_view kBranch = "main";
constexpr std::string_view kRemoteBranch = "refs/remotes/origin/main";
// A push refused because the remote moved is fetched, merged and pushed again this many times.
constexpr int kPushRounds = 4;

// One step's outcome, passed up to the exit status.
enum class MergeOutcome { kNothing, kMerged, kRescued, kRefused, kFailed };
enum class PushOutcome { kPushed, kRejected, kUnreachable };

std::vector<std::string> SplitNul(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

bool WriteWhole(const fs::path& path, std::string_view text) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  return basics::ReplaceFile(basics::PosixFiles(), path, bytes) == basics::IoResult::kOk;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Syncer {
 public:
  Syncer(const SyncSetup& setup, std::ostream& out, std::ostream& err)
      : setup_(setup), git_(setup.folder, setup.network_time), out_(out), err_(err) {
    git_.SetVariable(std::string(kMergeOutcomesVariable), OutcomesFile().string());
    if (const char* messages = std::setlocale(LC_MESSAGES, nullptr); messages != nullptr)
      git_.SetVariable(std::string(kMessagesLocaleVariable), messages);
  }

  SyncExit Init(const std::string& url);
  SyncExit Sync();

 private:
  fs::path OutcomesFile() const { return git_.GitFolder() / "diarix-merge-outcomes"; }

  // Tells a failed run of git: what it was doing, how it ended and what it said.
  void TellFailure(const std::string& doing, const ChildResult& result) {
    err_ << basics::Fill(basics::Tr("diarix-sync: {1} failed (git: {2})"),
                         {doing, result.Describe(setup_.network_time)})
         << "\n"
         << Indented(result.errors);
  }
  // Why a run on the remote found no answer: its time ran out, or how git ended.
  std::string NoAnswer(const ChildResult& result) const {
    if (result.end == ChildResult::End::kTimedOut) {
      return basics::Fill(basics::Tr("no answer within {1} s"),
                          {std::to_string(setup_.network_time.count() / 1000)});
    }
    return basics::Fill(basics::Tr("git: {1}"), {result.Describe(setup_.network_time)});
  }
  bool RunOrTell(const std::string& doing, const std::vector<std::string>& arguments) {
    const ChildResult result = git_.Run(arguments);
    if (!result.Succeeded()) TellFailure(doing, result);
    return result.Succeeded();
  }

  bool HasRef(std::string_view ref) {
    return git_.Run({"rev-parse", "--verify", "--quiet", std::string(ref) + "^{commit}"})
        .Succeeded();
  }
  std::string RefValue(std::string_view ref) {
    return FirstLine(git_.Run({"rev-parse", "--verify", "--quiet", std::string(ref)}).output);
  }

  bool Configure(const std::string& url);
  bool WriteSharedFiles();
  bool Fetch();
  bool CommitLocal();
  MergeOutcome MergeRemote(bool unrelated_histories);
  MergeOutcome SettleConflicts(const ChildResult& merge);
  std::string WhyNotMerged(const std::string& path);
  PushOutcome Push();
  SyncExit PushAndSettle(bool unrelated_histories);
  void UndoMerge();

  const SyncSetup& setup_;
  Git git_;
  std::ostream& out_;
  std::ostream& err_;
  bool rescued_ = false;
};

bool Syncer::Configure(const std::string& url) {
  const std::vector<std::vector<std::string>> settings = {
      {"remote", "add", "origin", url},
      {"config", "merge.diarix.name", "diarix year files, line by line"},
      {"config", "merge.diarix.driver", DriverCommand(setup_.merge_program.string())},
      {"config", "core.hooksPath", "/dev/null"},
      {"config", "core.fsync", "all"},
      {"config", "merge.renames", "false"},
      {"config", "diff.renames", "false"},
      {"config", "branch.main.remote", "origin"},
      {"config", "branch.main.merge", "refs/heads/main"},
  };
  for (const auto& setting : settings) {
    if (!RunOrTell(basics::Tr("setting up the repository"), setting)) return false;
  }
  // Commits need a name; a machine whose git has none gets one for this repository only.
  if (!git_.Run({"config", "user.email"}).Succeeded()) {
    if (!RunOrTell(basics::Tr("setting up the repository"),
                   {"config", "user.email", "diarix@" + setup_.host}))
      return false;
  }
  if (!git_.Run({"config", "user.name"}).Succeeded()) {
    if (!RunOrTell(basics::Tr("setting up the repository"),
                   {"config", "user.name", "diarix on " + setup_.host}))
      return false;
  }
  std::error_code error;
  fs::create_directories(git_.GitFolder() / "info", error);
  if (!WriteWhole(git_.GitFolder() / "info" / "attributes", kLocalAttributesText)) {
    err_ << basics::Fill(basics::Tr("diarix-sync: cannot write {1}"),
                         {(git_.GitFolder() / "info" / "attributes").string()})
         << "\n";
    return false;
  }
  return true;
}

bool Syncer::WriteSharedFiles() {
  for (const auto& [name, text] :
       {std::pair{".gitattributes", kAttributesText}, std::pair{".gitignore", kIgnoreText}}) {
    const fs::path path = setup_.folder / name;
    if (ReadWhole(path) == text) continue;
    if (!WriteWhole(path, text)) {
      err_ << basics::Fill(basics::Tr("diarix-sync: cannot write {1}"), {path.string()}) << "\n";
      return false;
    }
  }
  return true;
}

bool Syncer::Fetch() {
  const ChildResult result = git_.RunOnRemote({"fetch", "--quiet", "--no-tags", "origin"});
  if (result.Succeeded()) return true;
  const std::string url = FirstLine(git_.Run({"config", "remote.origin.url"}).output);
  err_ << basics::Fill(basics::Tr("diarix-sync: the remote {1} cannot be reached ({2})"),
                       {url, NoAnswer(result)})
       << "\n"
       << Indented(result.errors);
  return false;
}

bool Syncer::CommitLocal() {
  // A year file gone from the folder is far more often lost (a failed copy, a tool that took it
  // away) than meant to go everywhere: it is taken back from the last commit, and only a removal
  // the user staged with `git rm` is committed.
  const auto removed_by_hand =
      SplitNul(git_.Run({"diff", "--cached", "--name-only", "--diff-filter=D", "-z"}).output);
  if (!RunOrTell(basics::Tr("adding the changed files"), {"add", "--all"})) return false;
  std::vector<std::string> missing;
  for (const auto& path :
       SplitNul(git_.Run({"diff", "--cached", "--name-only", "--diff-filter=D", "-z"}).output)) {
    if (IsYearFileName(path) &&
        std::find(removed_by_hand.begin(), removed_by_hand.end(), path) == removed_by_hand.end())
      missing.push_back(path);
  }
  if (!missing.empty()) {
    std::vector<std::string> restore = {"checkout", "HEAD", "--"};
    restore.insert(restore.end(), missing.begin(), missing.end());
    if (!RunOrTell(basics::Tr("taking back the missing year files"), restore)) return false;
    for (const auto& path : missing) {
      err_ << basics::Fill(basics::Tr("diarix-sync: {1} was missing here and is taken back from "
                                      "the last sync (git rm {1} removes it on every machine)"),
                           {path})
           << "\n";
    }
  }
  const ChildResult staged = git_.Run({"diff", "--cached", "--name-only", "-z"});
  if (!staged.Succeeded()) {
    TellFailure(basics::Tr("looking for changes"), staged);
    return false;
  }
  const auto paths = SplitNul(staged.output);
  if (paths.empty()) return true;
  const std::string subject = CommitSubject(paths, setup_.host);
  if (!RunOrTell(basics::Tr("committing"), {"commit", "--quiet", "--no-verify", "-m", subject}))
    return false;
  out_ << subject << "\n";
  return true;
}

void Syncer::UndoMerge() {
  if (fs::exists(git_.GitFolder() / "MERGE_HEAD")) git_.Run({"merge", "--abort"});
}

std::string Syncer::WhyNotMerged(const std::string& path) {
  // The versions git holds of the path: stage 2 is ours, 3 theirs; one missing is a removal.
  const std::string stages = git_.Run({"ls-files", "--unmerged", "-z", "--", path}).output;
  const bool ours = stages.find(" 2\t") != std::string::npos;
  const bool theirs = stages.find(" 3\t") != std::string::npos;
  if (!ours || !theirs) return basics::Tr("removed on one side and changed on the other");
  if (!IsYearFileName(path)) return basics::Tr("changed on both sides and not a year file");
  return basics::Tr(
      "not merged line by line (the merge driver's message is above; without one, "
      "check that merge.diarix.driver names diarix-merge)");
}

MergeOutcome Syncer::SettleConflicts(const ChildResult& merge) {
  const ChildResult unmerged = git_.Run({"diff", "--name-only", "--diff-filter=U", "-z"});
  const auto paths = SplitNul(unmerged.output);
  if (!unmerged.Succeeded() || paths.empty()) {
    // git stopped before any file was merged (a file in the way, a damaged repository).
    TellFailure(basics::Tr("merging the remote's commits"), merge);
    UndoMerge();
    return MergeOutcome::kFailed;
  }
  // Every run of the driver said how it ended. A year file is settled when its driver run put
  // every line somewhere (exit 1: some into rescue.txt); any other ending leaves this machine's
  // file as it was and the merge is undone, so no line of either side is lost.
  std::istringstream outcomes(ReadWhole(OutcomesFile()));
  int rescued_runs = 0;
  bool other_ending = false;
  for (std::string line; std::getline(outcomes, line);) {
    if (line == "1") {
      ++rescued_runs;
    } else if (line != "0") {
      other_ending = true;
    }
  }
  std::vector<std::string> refused;
  for (const auto& path : paths) {
    if (!IsYearFileName(path)) refused.push_back(path);
  }
  const int year_files = static_cast<int>(paths.size() - refused.size());
  if (!refused.empty() || other_ending || rescued_runs != year_files) {
    err_ << basics::Tr(
                "diarix-sync: cannot merge the remote's commits; the merge is undone, "
                "nothing is pushed and this machine's commits are kept.")
         << "\n"
         << Indented(merge.errors);
    for (const auto& path : paths) err_ << "  " << path << ": " << WhyNotMerged(path) << "\n";
    UndoMerge();
    return MergeOutcome::kRefused;
  }
  // The driver's stderr names each line it put into rescue.txt.
  err_ << merge.errors;
  std::vector<std::string> add = {"add", "--"};
  add.insert(add.end(), paths.begin(), paths.end());
  if (!RunOrTell(basics::Tr("taking the merged year files"), add) ||
      !RunOrTell(basics::Tr("committing the merge"),
                 {"commit", "--quiet", "--no-verify", "--no-edit"})) {
    UndoMerge();
    return MergeOutcome::kFailed;
  }
  return MergeOutcome::kRescued;
}

MergeOutcome Syncer::MergeRemote(bool unrelated_histories) {
  if (!HasRef(kRemoteBranch)) return MergeOutcome::kNothing;
  if (HasRef("HEAD") &&
      git_.Run({"merge-base", "--is-ancestor", std::string(kRemoteBranch), "HEAD"}).Succeeded())
    return MergeOutcome::kNothing;
  std::error_code error;
  fs::remove(OutcomesFile(), error);
  std::vector<std::string> merge = {"merge",       "--quiet", "--no-edit",
                                    "--no-verify", "-m",      "diarix: merged on " + setup_.host};
  if (unrelated_histories) merge.push_back("--allow-unrelated-histories");
  merge.push_back(std::string(kRemoteBranch));
  const ChildResult result = git_.Run(merge);
  MergeOutcome outcome = MergeOutcome::kMerged;
  if (!result.Succeeded()) outcome = SettleConflicts(result);
  fs::remove(OutcomesFile(), error);
  if (outcome == MergeOutcome::kRescued) rescued_ = true;
  return outcome;
}

PushOutcome Syncer::Push() {
  if (!HasRef("HEAD") || RefValue("HEAD") == RefValue(kRemoteBranch)) return PushOutcome::kPushed;
  const ChildResult result = git_.RunOnRemote(
      {"push", "--porcelain", "--quiet", "origin", "HEAD:refs/heads/" + std::string(kBranch)});
  if (result.Succeeded()) {
    // The remote-tracking branch follows the push, so the next sync knows what the remote holds.
    return PushOutcome::kPushed;
  }
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("!\t")) return PushOutcome::kRejected;
  }
  const std::string url = FirstLine(git_.Run({"config", "remote.origin.url"}).output);
  err_ << basics::Fill(basics::Tr("diarix-sync: the remote {1} did not take the push ({2}); this "
                                  "machine's commits are kept and the next sync pushes them."),
                       {url, NoAnswer(result)})
       << "\n"
       << Indented(result.errors);
  return PushOutcome::kUnreachable;
}

SyncExit Syncer::PushAndSettle(bool unrelated_histories) {
  for (int round = 0; round < kPushRounds; ++round) {
    switch (MergeRemote(unrelated_histories && round == 0)) {
      case MergeOutcome::kRefused:
        return SyncExit::kNotMerged;
      case MergeOutcome::kFailed:
        return SyncExit::kFailed;
      default:
        break;
    }
    switch (Push()) {
      case PushOutcome::kPushed:
        return rescued_ ? SyncExit::kLinesRescued : SyncExit::kSynced;
      case PushOutcome::kUnreachable:
        return SyncExit::kRemoteUnreachable;
      case PushOutcome::kRejected:
        if (!Fetch()) return SyncExit::kRemoteUnreachable;
        break;
    }
  }
  err_ << basics::Fill(basics::Tr("diarix-sync: the remote moved again during each of {1} pushes; "
                                  "this machine's commits are kept, run diarix-sync again."),
                       {std::to_string(kPushRounds)})
       << "\n";
  return SyncExit::kFailed;
}

SyncExit Syncer::Init(const std::string& url) {
  std::error_code error;
  if (fs::exists(fs::symlink_status(git_.GitFolder(), error))) {
    err_ << basics::Fill(basics::Tr("diarix-sync: {1} is a git repository already; run "
                                    "diarix-sync to sync it"),
                         {setup_.folder.string()})
         << "\n";
    return SyncExit::kFailed;
  }
  const ChildResult init = git_.Init();
  if (!init.Succeeded()) {
    TellFailure("git init", init);
    return SyncExit::kFailed;
  }
  // Until the remote has answered nothing but the new, empty repository exists; without an
  // answer it goes again and the folder is as it was.
  if (!Configure(url)) {
    fs::remove_all(git_.GitFolder(), error);
    return SyncExit::kFailed;
  }
  if (!Fetch()) {
    fs::remove_all(git_.GitFolder(), error);
    return SyncExit::kRemoteUnreachable;
  }
  if (!WriteSharedFiles() || !CommitLocal()) return SyncExit::kFailed;
  const SyncExit exit = PushAndSettle(true);
  if (exit == SyncExit::kSynced || exit == SyncExit::kLinesRescued)
    out_ << basics::Fill(basics::Tr("diarix-sync: {1} is shared with {2}"),
                         {setup_.folder.string(), url})
         << "\n";
  return exit;
}

SyncExit Syncer::Sync() {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(git_.GitFolder(), error)) ||
      !git_.Run({"config", "merge.diarix.driver"}).Succeeded()) {
    err_ << basics::Fill(basics::Tr("diarix-sync: {1} is not shared yet; run diarix-sync init URL "
                                    "first"),
                         {setup_.folder.string()})
         << "\n";
    return SyncExit::kFailed;
  }
  // One sync at a time on a repository (the diary's and one started by hand, say); the diary's
  // own lock on the folder is not taken, as the diary holds it for its whole run.
  // A sync that is running is waited for, within the time limit.
  const auto give_up = std::chrono::steady_clock::now() + setup_.network_time;
  auto lock = std::make_unique<storage::FolderLock>(git_.GitFolder());
  while (!lock->Held() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lock = std::make_unique<storage::FolderLock>(git_.GitFolder());
  }
  if (!lock->Held()) {
    err_ << (lock->HolderPid() > 0
                 ? basics::Fill(basics::Tr("diarix-sync: another diarix-sync (process {1}) is "
                                           "syncing {2}; try again when it is done"),
                                {std::to_string(lock->HolderPid()), setup_.folder.string()})
                 : basics::Fill(basics::Tr("diarix-sync: another diarix-sync is syncing {1}; try "
                                           "again when it is done"),
                                {setup_.folder.string()}))
         << "\n";
    return SyncExit::kFailed;
  }
  // The index's lock of a git run that was killed (the diary stops a sync that overruns its
  // limit) would stop every later one. Runs of diarix-sync hold the lock above, so one left
  // behind by them is stale; one younger than a minute may be a git run by hand and stays.
  const fs::path index_lock = git_.GitFolder() / "index.lock";
  const auto locked_at = fs::last_write_time(index_lock, error);
  if (!error && fs::file_time_type::clock::now() - locked_at > std::chrono::minutes(1)) {
    err_ << basics::Fill(basics::Tr("diarix-sync: {1} was left by a git run that ended; removed"),
                         {index_lock.string()})
         << "\n";
    fs::remove(index_lock, error);
  }
  // A sync cut short in the middle of a merge left the merged files in the folder: they are
  // taken as they are, committed below and merged with the remote again, so nothing is lost.
  if (fs::exists(git_.GitFolder() / "MERGE_HEAD")) {
    err_ << basics::Tr("diarix-sync: an unfinished merge is taken as it stands and merged again")
         << "\n";
    if (!RunOrTell(basics::Tr("leaving the unfinished merge"), {"merge", "--quit"}))
      return SyncExit::kFailed;
  }
  if (!Fetch()) return SyncExit::kRemoteUnreachable;
  if (!WriteSharedFiles() || !CommitLocal()) return SyncExit::kFailed;
  return PushAndSettle(false);
}

}  // namespace

SyncExit InitDiary(const SyncSetup& setup, const std::string& url, std::ostream& out,
                   std::ostream& err) {
  return Syncer(setup, out, err).Init(url);
}

SyncExit SyncDiary(const SyncSetup& setup, std::ostream& out, std::ostream& err) {
  return Syncer(setup, out, err).Sync();
}

}  // namespace diarix_sync
