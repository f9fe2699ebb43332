// SPDX-License-Identifier: MIT
#include "console/sdl/message_box.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace console {
namespace {

// In the box's process: whatever ends it ends SDL's box process too, which shares its group.
void EndTheGroup(int) {
  ::kill(0, SIGKILL);
}

// In the box's process, before anything else: every descriptor of the program's but `keep` and
// the standard streams is made /dev/null. What SDL does around its box on the program's copied
// connections (raising the program's window, sending what Xlib held back) then goes nowhere
// instead of into the program's own conversation with the window system.
void LeaveTheProgramsDescriptors(int keep) {
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return;
  std::vector<int> taken;
  if (DIR* folder = ::opendir("/proc/self/fd"); folder != nullptr) {
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
      if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
      const int fd = std::atoi(entry->d_name);
      if (fd > STDERR_FILENO && fd != own && fd != keep && fd != null) taken.push_back(fd);
    }
    ::closedir(folder);
  }
  for (const int fd : taken) ::dup3(null, fd, O_CLOEXEC);
  ::close(null);
}

void ShowInChild(const std::string& title, const std::string& text, pid_t parent) {
  ::setpgid(0, 0);
  // The parent's death, whatever its cause, reaches this process as SIGTERM.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  struct sigaction end {};
  end.sa_handler = &EndTheGroup;
  ::sigemptyset(&end.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &end, nullptr);
  if (::getppid() != parent) ::_exit(0);  // the parent died before the death signal was set
  // The program's standard streams stay the program's: a reader of its output sees their end
  // when the program ends.
  if (const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC); null >= 0) {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, fd);
  }
  // SDL's X11 box draws with the locale's encoding; the text is UTF-8, and in the C locale it
  // would end at its first umlaut.
  std::setlocale(LC_ALL, "");
  if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0) ::setenv("LC_ALL", "C.UTF-8", 1);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), nullptr);
  ::_exit(0);
}

}  // namespace

void ShowMessageBoxTiedToProgram(const std::string& title, const std::string& text) {
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), nullptr);
    return;
  }
  if (child == 0) ShowInChild(title, text, parent);
  ::setpgid(child, child);  // also here, so that no signal finds it still in this group
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

MessageBoxBesideProgram::MessageBoxBesideProgram(const std::string& title,
                                                 const std::string& text) {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    // The writing end stays open here until the box's process ends: then the program's end
    // hangs up.
    LeaveTheProgramsDescriptors(ends[1]);
    ShowInChild(title, text, parent);
  }
  ::close(ends[1]);
  if (child < 0) {
    ::close(ends[0]);
    return;
  }
  ::setpgid(child, child);
  child_ = child;
  closed_fd_ = ends[0];
}

MessageBoxBesideProgram::~MessageBoxBesideProgram() {
  if (child_ > 0) {
    ::kill(-child_, SIGKILL);
    while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (closed_fd_ >= 0) ::close(closed_fd_);
}

bool MessageBoxBesideProgram::Closed() {
  if (child_ <= 0) return true;
  if (::waitpid(child_, nullptr, WNOHANG) != child_) return false;
  child_ = -1;
  return true;
}

}  // namespace console
