// SPDX-License-Identifier: MIT
#include "console/sdl/message_box.h"

#include <SDL.h>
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

namespace console {
namespace {

// In the box's process: whatever ends it ends SDL's box process too, which shares its group.
void EndTheGroup(int) {
  ::kill(0, SIGKILL);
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
  PrepareMessageBoxLocale();
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), nullptr);
  ::_exit(0);
}

}  // namespace

void PrepareMessageBoxLocale() {
  // SDL's X11 box takes the locale from the environment and draws with its encoding; the text
  // is UTF-8, and in the C locale it would end at its first umlaut.
  std::setlocale(LC_ALL, "");
  if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0) ::setenv("LC_ALL", "C.UTF-8", 1);
}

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

}  // namespace console
