// SPDX-License-Identifier: MIT
#include "console/printer/print_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "basics/spawn_attributes.h"
#include "basics/translation.h"
#include "console/console.h"
#include "console/printer/program_lookup.h"
#include "console/printer/quiet_sigpipe.h"

extern char** environ;

namespace console {
namespace {

using Clock = std::chrono::steady_clock;

// How often the wait looks at the command, the clock and for a quit request.
constexpr auto kLookEvery = std::chrono::milliseconds(10);

// This process's children, from /proc: with the diary as the subreaper of what it starts, a
// helper that left the print command's process group (setsid) comes back here when the command
// ends, and so can be found and ended.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  const pid_t self = ::getpid();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const std::size_t end = line.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream fields(line.substr(end + 1));
    char state = 0;
    long parent = 0;
    if (fields >> state >> parent && parent == self) children.push_back(std::stoi(name));
  }
  return children;
}

// Kills and reaps the children that were not there before the command started (`before`);
// true when there were any. Their own children come back here in turn, so it looks again.
bool EndNewChildren(const std::vector<pid_t>& before) {
  bool any = false;
  for (int round = 0; round < 16; ++round) {
    bool found = false;
    for (const pid_t child : Children()) {
      if (std::find(before.begin(), before.end(), child) != before.end()) continue;
      found = true;
      ::kill(child, SIGKILL);
      while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    if (!found) break;
    any = true;
  }
  return any;
}

class Spawned {
 public:
  Spawned() = default;
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;
  ~Spawned() {
    if (input_ >= 0) ::close(input_);
    if (unread_ >= 0) ::close(unread_);
    if (pid_ > 0) KillAndReap();
  }

  // 0 or the errno of the failure.
  int Start(const std::filesystem::path& program, const std::vector<std::string>& words) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return errno;
    input_ = pipe_fds[1];
    std::vector<char*> argv;
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const basics::ChildSpawnAttributes attributes;  // its own group, so it can be killed whole
    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, program.c_str(), &actions, attributes.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The reading end stays open here (never read): what the command left in the pipe when it
    // ended shows there. The command's end of file does not depend on it.
    unread_ = pipe_fds[0];
    if (error != 0) return error;
    pid_ = pid;
    group_ = pid;
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
    return 0;
  }

  int Input() const { return input_; }
  void CloseInput() {
    if (input_ >= 0) ::close(std::exchange(input_, -1));
  }

  // The wait status once the command has ended.
  bool Ended(int& status) {
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r != pid_) return false;
    pid_ = -1;
    return true;
  }

  void KillAndReap() {
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

  // Bytes of the job still in the pipe, which the command never read.
  int Unread() const {
    int bytes = 0;
    if (unread_ < 0 || ::ioctl(unread_, FIONREAD, &bytes) != 0) return 0;
    return bytes;
  }

  // After the command ended: kills what it left running in its process group; true when there
  // was something.
  bool EndLeftovers() const {
    if (group_ <= 0 || ::kill(-group_, 0) != 0) return false;
    ::kill(-group_, SIGKILL);
    return true;
  }

 private:
  pid_t pid_ = -1;
  pid_t group_ = -1;
  int input_ = -1;
  int unread_ = -1;
};

}  // namespace

PrintCommand::PrintCommand(std::vector<std::string> words, std::chrono::milliseconds time_limit)
    : words_(std::move(words)), time_limit_(time_limit) {}

void PrintCommand::Tell(const std::string& what) const {
  const std::string line =
      basics::Fill(basics::Tr("diarix: print command {1}: {2}"), {words_.front(), what});
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  if (listener_) listener_(line);
}

basics::IoResult PrintCommand::Run(std::string_view job, const QuitCheck& quit_requested) const {
  if (words_.empty()) return basics::IoResult::kOk;
  const std::string& program = words_.front();
  const QuietSigpipe quiet;  // a command that stops reading is EPIPE, not the diary's end
  const FoundProgram found = FindProgram(program, std::getenv("PATH"), RunningProgramFolder());
  if (found.path.empty()) {
    Tell(basics::Fill(basics::Tr("cannot start: {1}"), {found.reason}));
    return basics::IoResult::kFileNotFound;
  }
  static const bool subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  const std::vector<pid_t> before = subreaper ? Children() : std::vector<pid_t>{};
  Spawned command;
  if (const int error = command.Start(found.path, words_); error != 0) {
    Tell(basics::Fill(basics::Tr("cannot start: {1}"), {std::strerror(error)}));
    return basics::IoResultFromErrno(error, basics::IoResult::kDeviceError);
  }
  const auto give_up = Clock::now() + time_limit_;
  bool input_failed = false;
  if (job.empty()) command.CloseInput();
  for (;;) {
    if (command.Input() >= 0) {
      const ssize_t n = ::write(command.Input(), job.data(), job.size());
      if (n > 0) job.remove_prefix(static_cast<std::size_t>(n));
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) input_failed = true;
      if (job.empty() || input_failed) command.CloseInput();  // the end of the job
    }
    int status = 0;
    if (command.Ended(status)) {
      // Helpers it started and left behind would outlive the diary.
      const bool in_group = command.EndLeftovers();
      const bool elsewhere = subreaper && EndNewChildren(before);
      if (in_group || elsewhere) Tell(basics::Tr("left processes running; they were ended"));
      if (WIFSIGNALED(status)) {
        Tell(basics::Fill(basics::Tr("killed by signal {1}"), {std::to_string(WTERMSIG(status))}));
      } else if (WEXITSTATUS(status) != 0) {
        Tell(basics::Fill(basics::Tr("exit status {1}"), {std::to_string(WEXITSTATUS(status))}));
      } else if (input_failed || !job.empty() || command.Unread() > 0) {
        Tell(basics::Tr("ended before it read the whole job"));
      } else {
        return basics::IoResult::kOk;
      }
      return basics::IoResult::kDeviceError;
    }
    if (quit_requested && quit_requested()) {
      command.KillAndReap();
      if (subreaper) EndNewChildren(before);
      throw QuitRequested{};
    }
    const auto now = Clock::now();
    if (now >= give_up) {
      command.KillAndReap();
      if (subreaper) EndNewChildren(before);
      Tell(basics::Fill(basics::Tr("still running after {1} ms, killed"),
                        {std::to_string(time_limit_.count())}));
      return basics::IoResult::kDeviceError;
    }
    const auto slice = std::min<Clock::duration>(give_up - now, kLookEvery);
    const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
    pollfd input{command.Input(), POLLOUT, 0};  // a negative descriptor is skipped
    ::poll(&input, 1, ms);
  }
}

}  // namespace console
