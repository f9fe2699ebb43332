// SPDX-License-Identifier: MIT
// diarix: the diary in an SDL window or on a terminal, its year files in drive C's folder diarix.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "basics/child_process.h"
#include "console/sdl/window_console.h"
#include "console/terminal/terminal_diary_console.h"
#include "diary/command_line.h"
#include "diary/diary.h"
#include "settings/configuration.h"
#include "storage/conflict_copies.h"
#include "storage/drives.h"
#include "storage/file_system.h"
#include "storage/folder_lock.h"
#include "storage/folder_watch.h"
#include "storage/journal.h"
#include "storage/journal_adoption.h"
#include "storage/journal_files.h"
#include "storage/journal_place.h"
#include "storage/program_log.h"

namespace {

// diarix-sync, beside the diary or on PATH, within the diary's limit: its network steps get a
// little less, so it ends by itself and never has to be stopped in the middle of a merge. What
// it says goes to standard error and into the diary's log.
diary::Diary::SyncOutcome RunFolderSync(storage::ProgramLog& log) {
  using namespace std::chrono_literals;
  const auto program = basics::FindProgram("diarix-sync");
  basics::ChildOptions options;
  options.time_limit = 10s;
  const auto result = basics::RunChild(
      {program.empty() ? std::string("diarix-sync") : program.string(), "--timeout", "8"}, options);
  std::string said = result.output + result.errors;
  if (result.end != basics::ChildResult::End::kExited || result.exit_code > 1)
    said += "diarix: diarix-sync: " + result.Describe(options.time_limit) + "\n";
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    std::fprintf(stderr, "%s\n", line.c_str());
    log.Append(line);
  }
  std::fflush(stderr);
  if (result.Succeeded()) return diary::Diary::SyncOutcome::kSynced;
  if (result.end == basics::ChildResult::End::kExited && result.exit_code == 1)
    return diary::Diary::SyncOutcome::kLinesRescued;
  return diary::Diary::SyncOutcome::kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const auto command_line = diary::ParseCommandLine(argc, argv);
  if (command_line.action != diary::CommandLine::Action::kRun)
    return diary::AnswerCommandLine(command_line, std::cout, std::cerr);
  const auto drives = storage::DrivesFolder();
  // Read once; its bad lines are told on standard error (and in the log, once the diary holds its
  // folder) and ignored.
  std::ostringstream configuration_errors;
  const auto configuration =
      settings::ReadConfiguration(settings::ConfigurationPath(), configuration_errors);
  std::cerr << configuration_errors.str() << std::flush;
  // The screen first: without one nothing is touched, not even the diary's folder. A window
  // unless the terminal is asked for; without a display, a terminal on both standard input and
  // output serves as well.
  std::string no_display;
  std::unique_ptr<console::ProgramConsole> console;
  if (command_line.terminal) {
    console = console::OpenTerminalDiaryConsole(drives, no_display, configuration.print_command);
  } else {
    console = console::OpenWindowConsole(drives, no_display, configuration.print_command);
    if (console == nullptr && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
      std::string no_terminal;
      console = console::OpenTerminalDiaryConsole(drives, no_terminal, configuration.print_command);
      if (console == nullptr) no_display += "; " + no_terminal;
    }
  }
  if (console == nullptr) {
    std::fprintf(stderr, "diarix: kein Bildschirm: %s\n", no_display.c_str());
    return 1;
  }
  // --date: the console's clock shows that day from the start, so the diary takes it as today.
  if (const auto day = command_line.start_day)
    console->SetSystemDate(day->year, day->month, day->day);
  // A folder that cannot be made shows as failed loads, like a missing year file.
  storage::EnsureDiaryFolder(drives);
  const auto folder = storage::DiaryFolder(drives);
  const storage::FolderLock lock(folder);
  if (!lock.Held() && !lock.HeldElsewhere()) {
    // No other diary: the folder itself cannot be opened or locked.
    const std::string reason = std::strerror(lock.Error());
    std::fprintf(stderr, "diarix: der Ordner %s kann nicht geöffnet werden: %s\n", folder.c_str(),
                 reason.c_str());
    std::fflush(stderr);
    console->ShowMessageBox(
        "Diarix kann nicht starten",
        "Der Ordner " + folder.string() + " kann nicht geöffnet werden:\n" + reason + ".");
    return 1;
  }
  if (!lock.Held()) {
    const std::string who =
        lock.HolderPid() > 0 ? " (Prozess " + std::to_string(lock.HolderPid()) + ")" : "";
    std::fprintf(stderr, "diarix: ein Tagebuch läuft schon%s, in %s\n", who.c_str(),
                 folder.c_str());
    std::fflush(stderr);
    console->ShowMessageBox("Diarix läuft schon", "Ein Tagebuch ist schon geöffnet" + who +
                                                      ".\nBitte dort weiterschreiben.");
    return 1;
  }
  // From here on this is the one diary of the folder: what it says goes into its log as well.
  storage::ProgramLog log(storage::StateFolder());
  std::istringstream told(configuration_errors.str());
  for (std::string line; std::getline(told, line);) log.Append(line);
  auto files = storage::MakePosixFileSystem();
  // Only the diary that holds the lock touches the journal of its drives folder; other drives
  // folders that share the state folder have journals of their own.
  const storage::DrivesIdentity identity = storage::IdentifyDrivesFolder(drives);
  const auto state = storage::StateFolder();
  auto journal_files = storage::MakePosixJournalFiles(storage::JournalFolder(state, identity));
  int rescued_in_adoption = 0;
  std::filesystem::path adoption_rescue;
  {
    auto old_files = storage::MakePosixJournalFiles(state);
    const auto adopted = storage::AdoptJournalWithoutDrives(*old_files, *journal_files, identity,
                                                            *files, identity.path);
    for (const std::string& line : diary::AdoptionMessages(adopted)) {
      std::fprintf(stderr, "%s\n", line.c_str());
      log.Append(line);
    }
    std::fflush(stderr);
    rescued_in_adoption = adopted.rescued;
    adoption_rescue = adopted.rescue_path;
  }
  storage::Journal journal(*journal_files, identity);
  diary::Diary diary(*console, *files, folder, &journal);
  // What the journal and the rescue file took at start-up is shown after the title as well,
  // naming the log; so is a print command's failure, which the screen shows only as DRUCKER ?.
  diary.SetLogPath(log.Path());
  diary.NoteRescuedBeforeStart(rescued_in_adoption, adoption_rescue);
  console->TellPrintFailuresTo([&log](std::string_view line) { log.Append(line); });
  // What the diary has to say (lines written back from the journal, a month not written at
  // exit) goes to standard error, one line each, and into the log; on a terminal to standard
  // error once its screen is given back.
  std::vector<std::string> held_lines;
  const bool hold = console->HoldsMessagesUntilClosed();
  const auto report = [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  };
  diary.SetReporter([&](std::string_view line) {
    if (hold) {
      held_lines.emplace_back(line);
    } else {
      report(line);
    }
    log.Append(line);
  });
  // What sync tools and git change in the folder meanwhile is merged in, and their conflict
  // copies are kept in the state folder once merged.
  storage::FolderWatch watch(folder);
  diary.FollowFolder(&watch, storage::StateFolder() / storage::kConflictBackups,
                     journal_files.get());
  if (configuration.sync == settings::FolderSync::kGit)
    diary.SetSync([&log] { return RunFolderSync(log); });
  const int code = diary.Run();
  for (const auto& line : held_lines) report(line);
  if (console->DisplayLost()) {
    const std::string loss = "diarix: " + console->DisplayLoss() + "; beendet" +
                             (code == 0 ? ", alles gespeichert" : "");
    std::fprintf(stderr, "%s\n", loss.c_str());
    log.Append(loss);
    return 1;
  }
  return code;
}
