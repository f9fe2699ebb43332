// SPDX-License-Identifier: MIT
#include "tools/sync/run_sync.h"

#include <getopt.h>
#include <unistd.h>

#include <array>
#include <string_view>
#include <system_error>

#include "basics/child_process.h"
#include "basics/translation.h"
#include "diarix_version.h"
#include "tools/sync/sync.h"

namespace diarix_sync {
namespace {

namespace fs = std::filesystem;

// Only marked for translation here and looked up when RunSync prints it. A new option has to be
// added both here and to kOptions.
constexpr const char* kUsage = basics::TrNoop(
    "Usage: diarix-sync [--folder DIR] [--timeout SECONDS]\n"
    "       diarix-sync [--folder DIR] [--timeout SECONDS] init URL\n"
    "\n"
    "Shares the diary folder through a git repository. `init URL` makes the folder\n"
    "a repository with the remote URL (a bare repository on a server or a USB\n"
    "stick), taking what the remote holds and merging the year files already here.\n"
    "Without arguments: commits what changed, fetches, merges the year files line\n"
    "by line (diarix-merge) and pushes. Never a forced push.\n"
    "\n"
    "      --folder DIR     the diary folder (default: drive C's diarix folder)\n"
    "      --timeout SECS   how long the remote may take in all (default 10)\n"
    "  -h, --help           this text\n"
    "      --version        the version\n"
    "\n"
    "Exit status: 0 synced, 1 synced with lines put into rescue.txt, 2 a wrong\n"
    "command line, 3 the remote could not be reached in time (nothing changed),\n"
    "4 a file could not be merged (merge undone, nothing pushed), 5 another\n"
    "failure (not set up, git missing or failing, another sync still running).\n");

// For command-line errors only; a missing program or an unusable folder is reported in RunSync
// itself and ends with kFailed.
int Fail(std::ostream& err, const std::string& message) {
  err << "diarix-sync: " << message << "\n"
      << basics::Fill(basics::Tr("Try '{1} --help'.\n"), {"diarix-sync"});
  return static_cast<int>(SyncExit::kUsage);
}

// The short name of this machine, for commit subjects and for the name and address git is given
// when it has none. "desk.lan" becomes "desk"; a name without a dot is kept whole, as find then
// returns npos.
std::string HostName() {
  std::array<char, 256> name{};
  // One byte less than the array is offered, so the last stays zero and ends the string even when
  // a long name is cut off.
  if (::gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "localhost";
  const std::string host(name.data());
  return host.substr(0, host.find('.'));
}

}  // namespace

// Checks the whole command line before looking for programs or touching a folder. Without a
// command it goes to SyncDiary; `init` first needs diarix-merge, a folder and a URL that git can
// use from there.
int RunSync(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const fs::path& diary_folder) {
  // Starting at 256 keeps these values apart from every option letter; the default case below
  // relies on that when it looks at optopt.
  enum { kFolder = 256, kTimeout, kVersion };
  static const option kOptions[] = {{"folder", required_argument, nullptr, kFolder},
                                    {"timeout", required_argument, nullptr, kTimeout},
                                    {"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, kVersion},
                                    {nullptr, 0, nullptr, 0}};
  // getopt_long wants writable strings and skips the first as the program's name. The vector must
  // not grow once argv points into it, or the pointers would dangle.
  std::vector<std::string> storage{"diarix-sync"};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  SyncSetup setup;
  setup.folder = diary_folder;
  optind = 0;  // a fresh scan for every run, as tests run it more than once
  // Silences getopt's own messages; Fail prints translated ones instead.
  opterr = 0;
  for (;;) {
    // The "+" stops at the first argument that is no option, so options must come before `init`:
    // in `init --timeout 5 URL` all four words are left over and refused. The ":" makes a missing
    // value return ':' instead of '?'.
    const int c = getopt_long(argc, argv.data(), "+:h", kOptions, nullptr);
    if (c == -1) break;
    const std::string value = optarg ? optarg : "";
    switch (c) {
      case 'h':
        out << basics::Tr(kUsage);
        return 0;
      case kVersion:
        out << "diarix-sync (diarix) " << diarix::kVersion << "\n";
        return 0;
      case kFolder:
        if (value.empty()) return Fail(err, basics::Tr("--folder takes a folder"));
        // Made absolute against the folder the program was started in, as git later runs in
        // another one.
        setup.folder = fs::absolute(value);
        break;
      case kTimeout: {
        int seconds = 0;
        // Three digits at most keep std::stoi from overflowing. Other input, such as "10s", leaves
        // seconds at 0 and fails the same range test as a number out of bounds.
        const bool digits = !value.empty() && value.size() <= 3 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        if (digits) seconds = std::stoi(value);
        if (seconds < 1 || seconds > 600)
          return Fail(err, basics::Tr("--timeout takes 1 to 600 seconds"));
        setup.network_time = std::chrono::seconds(seconds);
        break;
      }
      case ':':
        return Fail(err, basics::Fill(basics::Tr("option '{1}' takes a value"),
                                      {argv[static_cast<std::size_t>(optind) - 1]}));
      default:
        // For an unknown letter optopt holds it, and optind may still point at a cluster such as
        // -xh. An unknown long option leaves optopt at 0, so the argument just passed is shown as
        // typed.
        if (optopt != 0 && optopt < 256)
          return Fail(err, basics::Fill(basics::Tr("unknown option '{1}'"),
                                        {std::string("-") + static_cast<char>(optopt)}));
        return Fail(err, basics::Fill(basics::Tr("unknown option '{1}'"),
                                      {argv[static_cast<std::size_t>(optind) - 1]}));
    }
  }
  // Ends at argc, which leaves out the null pointer that closes argv.
  std::vector<std::string> rest(argv.begin() + optind, argv.begin() + argc);
  if (!rest.empty() && rest.front() != "init")
    return Fail(err, basics::Fill(basics::Tr("unknown command '{1}'"), {rest.front()}));
  if (!rest.empty() && rest.size() != 2) return Fail(err, basics::Tr("init takes one URL"));
  // Also keeps url.front() below from being called on an empty string.
  if (!rest.empty() && rest[1].empty()) return Fail(err, basics::Tr("init takes one URL"));

  setup.host = HostName();
  if (basics::FindProgram("git").empty()) {
    err << basics::Tr("diarix-sync: git is not installed (apt-get install git)") << "\n";
    return static_cast<int>(SyncExit::kFailed);
  }
  // A plain sync needs no search for diarix-merge: init stored the driver's command in the
  // repository's settings, and Sync checks that it is there.
  if (rest.empty()) return static_cast<int>(SyncDiary(setup, out, err));

  // Its path goes into merge.diarix.driver, so it must be known before the repository is made.
  setup.merge_program = basics::FindProgram("diarix-merge");
  if (setup.merge_program.empty()) {
    err << basics::Tr("diarix-sync: diarix-merge is neither beside diarix-sync nor on PATH")
        << "\n";
    return static_cast<int>(SyncExit::kFailed);
  }
  std::error_code error;
  // A folder made here is private, as the diary makes its own.
  if (!fs::exists(fs::symlink_status(setup.folder, error)) &&
      fs::create_directories(setup.folder, error))
    fs::permissions(setup.folder, fs::perms::owner_all, error);
  // Settles whatever went wrong above, since the calls there store errors instead of throwing. A
  // link to a folder is accepted; a dangling link counts as existing, is not replaced and ends
  // here.
  if (!fs::is_directory(setup.folder, error)) {
    err << basics::Fill(basics::Tr("diarix-sync: {1} is no folder"), {setup.folder.string()})
        << "\n";
    return static_cast<int>(SyncExit::kFailed);
  }
  // git runs in the diary folder: a remote given as a path relative to here must still be found.
  std::string url = rest[1];
  // "../stick/diary.git" is made absolute if it exists here. A colon marks a URL or a host with a
  // path, such as "server:diary.git", which goes to git unchanged.
  if (url.front() != '/' && url.find(':') == std::string::npos &&
      fs::exists(fs::symlink_status(url, error)))
    url = fs::absolute(url).lexically_normal().string();
  return static_cast<int>(InitDiary(setup, url, out, err));
}

}  // namespace diarix_sync
