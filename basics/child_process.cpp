// SPDX-License-Identifier: MIT
#include "basics/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "basics/spawn_attributes.h"
#include "basics/translation.h"

// Starts a program with posix_spawnp, collects what it writes through two pipes and watches it
// until it ends or its time runs out. RunChild is the main path: it makes two Pipe objects, takes
// the environment from ChildEnvironment, spawns, then loops while Drain empties the pipes, waitpid
// asks whether the child has ended and poll sleeps. That loop relies on this process's write ends
// being closed and the read ends being non-blocking before it begins. ChildResult carries the
// outcome, and Describe turns it into text. FindProgram stands apart and only looks for an
// executable.
extern char** environ;

namespace basics {
namespace {

using Clock = std::chrono::steady_clock;

// "LANG=C" gives "LANG"; an entry without '=' comes back whole, because find then returns npos and
// substr takes everything.
std::string NameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// Inherited entries that are to be unset or set anew are left out first, and the new settings go
// on the end. A name in both lists therefore ends up set, and a variable being replaced does not
// appear twice with its old and new value.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = NameOf(text);
    const auto named = [&](const std::string& other) { return other == name; };
    if (std::any_of(options.unset_environment.begin(), options.unset_environment.end(), named))
      continue;
    if (std::any_of(options.set_environment.begin(), options.set_environment.end(),
                    [&](const auto& pair) { return pair.first == name; }))
      continue;
    entries.push_back(text);
  }
  for (const auto& [name, value] : options.set_environment) entries.push_back(name + "=" + value);
  return entries;
}

class Pipe {
 public:
  Pipe() {
    int fds[2];
    // O_CLOEXEC keeps these descriptors out of any program that is executed; the copies dup2 makes
    // for the child do not carry the flag. On failure both ends stay -1, and errno is left for
    // RunChild to report.
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read_ = fds[0];
      write_ = fds[1];
    }
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool Made() const { return read_ >= 0; }
  int read_end() const { return read_; }
  int write_end() const { return write_; }
  void CloseRead() {
    // The member becomes -1 before the close, so closing early and again in the destructor closes
    // the number only once.
    if (read_ >= 0) ::close(std::exchange(read_, -1));
  }
  void CloseWrite() {
    if (write_ >= 0) ::close(std::exchange(write_, -1));
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

// Moves what is waiting on `fd` into `into`; false at its end (or on an error).
bool Drain(int fd, std::string& into) {
  // Needs a non-blocking `fd`: the loop leaves with true only when read reports that nothing is
  // waiting now. A return of 0 means that no write end is open any more.
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      into.append(buffer.data(), static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
}

// The negative pid addresses the whole process group, so the child must lead its own. SIGKILL
// cannot be caught, which lets the waitpid here block; it collects the child itself, leaving no
// zombie.
void KillGroupAndReap(pid_t pid, int& status) {
  ::kill(-pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

// The result does not store its limit, so the caller passes the one the run was given. It matters
// only for kTimedOut.
std::string ChildResult::Describe(std::chrono::milliseconds time_limit) const {
  switch (end) {
    case End::kExited:
      return Fill(Tr("exit status {1}"), {std::to_string(exit_code)});
    case End::kKilledBySignal:
      return Fill(Tr("killed by signal {1}"), {std::to_string(signal)});
    case End::kTimedOut: {
      // In seconds as a user reads them: "10 s", "0.2 s".
      char text[64];
      std::snprintf(text, sizeof text, "%.3g", static_cast<double>(time_limit.count()) / 1000.0);
      return Fill(Tr("still running after {1} s, stopped"), {text});
    }
    case End::kNotStarted:
      break;
  }
  return Fill(Tr("cannot start: {1}"), {std::strerror(start_errno)});
}

ChildResult RunChild(const std::vector<std::string>& words, const ChildOptions& options) {
  ChildResult result;
  Pipe output;
  Pipe errors;
  if (words.empty() || !output.Made() || !errors.Made()) {
    result.start_errno = words.empty() ? EINVAL : errno;
    return result;
  }
  std::vector<char*> argv;
  // posix_spawnp wants pointers to non-const char but does not write through them. They point into
  // `words`, and below into `environment`, so neither may change before the spawn.
  for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = ChildEnvironment(options);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // The child carries out these actions in the order they were added, before the program is
  // executed. A relative program path with a slash is thus looked up from the working folder.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output.write_end(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors.write_end(), STDERR_FILENO);
  if (!options.working_folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.working_folder.c_str());
  const ChildSpawnAttributes attributes(options.own_session);
  pid_t pid = 0;
  const int error =
      ::posix_spawnp(&pid, argv[0], &actions, attributes.get(), argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end, the pipes could never report their end, even with the
  // child gone.
  output.CloseWrite();
  errors.CloseWrite();
  if (error != 0) {
    result.start_errno = error;
    return result;
  }
  // Without O_NONBLOCK, Drain would block in read on a silent child and the time limit would not
  // be checked. The child's write ends are separate open files and stay blocking.
  for (const int fd : {output.read_end(), errors.read_end()})
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

  const bool limited = options.time_limit.count() > 0;
  const auto give_up = Clock::now() + options.time_limit;
  bool output_open = true;
  bool errors_open = true;
  int status = 0;
  for (;;) {
    // Emptying the pipes on every round also keeps the child from stalling on a full pipe, which
    // would stop it from ever ending.
    if (output_open) output_open = Drain(output.read_end(), result.output);
    if (errors_open) errors_open = Drain(errors.read_end(), result.errors);
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended < 0 && errno == ECHILD) {
      // Reaped by someone else (SIGCHLD ignored): how it ended is not known.
      result.end = ChildResult::End::kKilledBySignal;
      return result;
    }
    if (ended == pid) {
      // What it wrote just before it ended; a grandchild that keeps the pipes open is not
      // waited for.
      if (output_open) Drain(output.read_end(), result.output);
      if (errors_open) Drain(errors.read_end(), result.errors);
      break;
    }
    const auto now = Clock::now();
    if (limited && now >= give_up) {
      // The output gathered up to now stays in the result.
      KillGroupAndReap(pid, status);
      result.end = ChildResult::End::kTimedOut;
      return result;
    }
    // The upper bound on how late the child's end is noticed, since ending need not wake poll: a
    // grandchild may still hold the pipes open.
    int wait_ms = 20;
    if (limited) {
      // Rounded up, so 0.4 ms left becomes a wait of 1 ms; rounded down it would be 0 and the loop
      // would spin until the limit. With 7.2 ms left the wait is 8, with 500 it stays 20.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - now).count();
      wait_ms = static_cast<int>(std::min<long long>(left, wait_ms));
    }
    // poll ignores a negative descriptor. A pipe at its end would otherwise report a hang-up at
    // once each time and turn the wait into a busy loop.
    std::array<pollfd, 2> watched{pollfd{output_open ? output.read_end() : -1, POLLIN, 0},
                                  pollfd{errors_open ? errors.read_end() : -1, POLLIN, 0}};
    ::poll(watched.data(), watched.size(), wait_ms);
  }
  // Whatever it left running in its group goes with it.
  ::kill(-pid, SIGKILL);
  if (WIFEXITED(status)) {
    result.end = ChildResult::End::kExited;
    result.exit_code = WEXITSTATUS(status);
  } else {
    result.end = ChildResult::End::kKilledBySignal;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return result;
}

std::filesystem::path FindProgram(const std::string& name) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const auto beside = self.parent_path() / name;
    if (::access(beside.c_str(), X_OK) == 0) return beside;
  }
  const char* path = std::getenv("PATH");
  // The fixed list serves only when PATH is not set; a PATH that is set but empty gives no folders
  // to search.
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!folders.empty()) {
    const auto colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    // For "/a:/b" the first round takes "/a" and leaves "/b"; the second finds no colon, takes
    // "/b" and leaves nothing, which ends the loop.
    folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
    if (folder.empty() || folder.front() != '/') continue;  // only absolute folders
    const auto candidate = std::filesystem::path(folder) / name;
    // access also grants X_OK on a folder that may be entered, hence the second test.
    if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate))
      return candidate;
  }
  return {};
}

}  // namespace basics
