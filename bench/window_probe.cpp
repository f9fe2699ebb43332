// SPDX-License-Identifier: MIT
// Starts a program with a window under X and measures it from the outside, the same way for
// diarix and for its peers (the SDL peer, xterm): the time from exec to the first damage of any
// of its windows (XDamage), its memory and threads from /proc, the time from each key sent
// through XTest to the next damage, its CPU per key, and its CPU and wake-ups while it idles.
// All times are CLOCK_MONOTONIC in this process: the exec, the key presses and the arrival of
// the damage events lie on one clock.
//   window_probe [--keys N] [--key KEYSYM]... [--settle-ms MS] [--quiet-ms MS]
//                [--setup-key KEYSYM] [--pre-idle-s S] [--idle-s S] [--final-key KEYSYM]
//                -- program [arguments]
// --setup-key: sent once before the measured keys (full screen on, say), which wait until the
// program is quiet again. --final-key: one more key after the idle time, and a second for the
// program to answer it. Each measured key also gets its own CPU and damages (key_N_cpu_us,
// key_N_damages), for keys whose cost differs (full screen on, then off).
// Prints key=value lines.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

struct Options {
  int keys = 0;
  std::vector<std::string> key_names;
  int settle_ms = 500;
  int quiet_ms = 60;
  double pre_idle_s = 0;
  double idle_s = 0;
  std::string final_key;
  std::string setup_key;
  std::vector<char*> command;
};

Options Parse(int argc, char** argv) {
  Options options;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) break;
    const char* value = argv[++i];
    if (option == "--keys") options.keys = std::atoi(value);
    if (option == "--key") options.key_names.emplace_back(value);
    if (option == "--settle-ms") options.settle_ms = std::atoi(value);
    if (option == "--quiet-ms") options.quiet_ms = std::atoi(value);
    if (option == "--pre-idle-s") options.pre_idle_s = std::atof(value);
    if (option == "--idle-s") options.idle_s = std::atof(value);
    if (option == "--final-key") options.final_key = value;
    if (option == "--setup-key") options.setup_key = value;
  }
  for (++i; i < argc; ++i) options.command.push_back(argv[i]);
  options.command.push_back(nullptr);
  if (options.key_names.empty()) options.key_names.emplace_back("a");
  return options;
}

// --- /proc ---

std::vector<std::string> Tasks(pid_t pid) {
  std::vector<std::string> tasks;
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') tasks.push_back(folder + "/" + entry->d_name);
    }
    closedir(dir);
  }
  return tasks;
}

// Nanoseconds on a CPU, all threads (the scheduler's own count, finer than clock ticks).
long long CpuNs(pid_t pid) {
  long long sum = 0;
  for (const std::string& task : Tasks(pid)) {
    std::ifstream in(task + "/schedstat");
    long long ns = 0;
    if (in >> ns) sum += ns;
  }
  return sum;
}

// Context switches of all threads: each time a thread that slept woke and slept again counts.
long long Switches(pid_t pid) {
  long long sum = 0;
  for (const std::string& task : Tasks(pid)) {
    std::ifstream in(task + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        sum += std::atoll(line.substr(line.find(':') + 1).c_str());
      }
    }
  }
  return sum;
}

std::string StatusField(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name, 0) == 0) {
      std::istringstream fields(line.substr(std::strlen(name)));
      std::string value;
      fields >> value;
      return value;
    }
  }
  return "";
}

// --- X ---

class Watcher {
 public:
  explicit Watcher(Display* display) : display_(display) {
    int error = 0;
    if (!XDamageQueryExtension(display_, &damage_event_, &error)) {
      std::fprintf(stderr, "no XDamage\n");
      std::exit(2);
    }
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
  }

  // Handles the events that arrive until `until_ms`; returns the arrival time of the first
  // damage among them, or a negative value.
  double Pump(double until_ms, bool stop_at_damage) {
    double first = -1;
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        const double at = NowMs();
        if (event.type == damage_event_ + XDamageNotify) {
          const auto* notify = reinterpret_cast<XDamageNotifyEvent*>(&event);
          XDamageSubtract(display_, notify->damage, None, None);
          ++damages_;
          if (first < 0) first = at;
          last_damage_ = at;
        } else if (event.type == CreateNotify) {
          Track(event.xcreatewindow.window);
        }
      }
      if (first >= 0 && stop_at_damage) return first;
      const double left = until_ms - NowMs();
      if (left <= 0) return first;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left) + 1);
    }
  }

  // Waits until no damage has come for `quiet_ms` (at most `limit_ms`).
  void AwaitQuiet(int quiet_ms, int limit_ms) {
    const double end = NowMs() + limit_ms;
    last_damage_ = std::max(last_damage_, NowMs());
    while (NowMs() < end) {
      Pump(std::min(end, last_damage_ + quiet_ms), false);
      if (NowMs() >= last_damage_ + quiet_ms) return;
    }
  }

  // Gives the keyboard to the program's visible top-level window.
  void Focus() {
    top_ = 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (tracked_.count(children[i]) != 0 &&
            XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
          top_ = children[i];
        }
      }
      if (children != nullptr) XFree(children);
    }
    if (top_ == 0) return;
    // Under a window manager the top-level window is its frame: the keys go to the program's
    // own window inside it, the one the manager marked with WM_STATE.
    if (const Window client = ClientBelow(top_); client != 0) top_ = client;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, top_, &attributes);
    XWarpPointer(display_, None, top_, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
    XSetInputFocus(display_, top_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

  long Damages() const { return damages_; }

 private:
  Window ClientBelow(Window window) {
    const Atom wm_state = XInternAtom(display_, "WM_STATE", True);
    if (wm_state == 0) return 0;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, window, wm_state, 0, 0, False, AnyPropertyType, &type, &format,
                       &items, &left, &data);
    if (data != nullptr) XFree(data);
    if (type != 0) return window;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, window, &root, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count && found == 0; ++i) found = ClientBelow(children[i]);
      if (children != nullptr) XFree(children);
    }
    return found;
  }

  void Track(Window window) {
    if (!tracked_.insert(window).second) return;
    XSelectInput(display_, window, SubstructureNotifyMask);
    XDamageCreate(display_, window, XDamageReportNonEmpty);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, window, &root, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count; ++i) Track(children[i]);
      if (children != nullptr) XFree(children);
    }
  }

  Display* display_;
  int damage_event_ = 0;
  std::set<Window> tracked_;
  Window top_ = 0;
  long damages_ = 0;
  double last_damage_ = 0;
};

// Windows come and go while they are watched (SDL makes and destroys a test window of its own):
// requests about one that is gone fail, and that is no reason to stop.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  if (options.command.size() < 2) {
    std::fprintf(stderr, "usage: window_probe [options] -- program [arguments]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  int xtest_event = 0;
  int xtest_error = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display, &xtest_event, &xtest_error, &major, &minor)) {
    std::fprintf(stderr, "no XTest\n");
    return 2;
  }
  XSetErrorHandler(&IgnoreXError);
  Watcher watcher(display);

  const double exec_at = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(options.command[0], options.command.data());
    _exit(127);
  }
  const double first = watcher.Pump(exec_at + 10000, true);
  if (first < 0) {
    std::fprintf(stderr, "no damage within 10 s\n");
    kill(pid, SIGKILL);
    return 1;
  }
  std::printf("first_damage_ms=%.1f\n", first - exec_at);

  watcher.Pump(NowMs() + options.settle_ms, false);
  watcher.AwaitQuiet(options.quiet_ms, 5000);
  std::printf("rss_kb=%s\n", StatusField(pid, "VmRSS:").c_str());
  std::printf("threads=%s\n", StatusField(pid, "Threads:").c_str());

  auto send_key = [display](const std::string& name) {
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name.c_str()));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
  };
  if (!options.setup_key.empty()) {
    watcher.Focus();
    send_key(options.setup_key);
    watcher.Pump(NowMs() + 2000, true);
    watcher.AwaitQuiet(options.quiet_ms, 5000);
  }
  if (options.keys > 0) {
    watcher.Focus();
    watcher.AwaitQuiet(options.quiet_ms, 2000);
    std::vector<double> latencies;
    const long damages_before = watcher.Damages();
    const long long cpu_before = CpuNs(pid);
    for (int i = 0; i < options.keys; ++i) {
      const std::string& name =
          options.key_names[static_cast<std::size_t>(i) % options.key_names.size()];
      const long long key_cpu_before = CpuNs(pid);
      const long key_damages_before = watcher.Damages();
      const double sent = NowMs();
      send_key(name);
      const double damaged = watcher.Pump(sent + 2000, true);
      if (damaged >= 0) latencies.push_back(damaged - sent);
      watcher.AwaitQuiet(options.quiet_ms, 2000);
      std::printf("key_%d_cpu_us=%.1f\nkey_%d_damages=%ld\n", i + 1,
                  static_cast<double>(CpuNs(pid) - key_cpu_before) / 1000.0, i + 1,
                  watcher.Damages() - key_damages_before);
    }
    const long long cpu_after = CpuNs(pid);
    std::printf("keys=%d\nkeys_damaged=%zu\n", options.keys, latencies.size());
    std::printf("key_to_damage_median_ms=%.3f\n", Median(latencies));
    if (!latencies.empty()) {
      std::printf("key_to_damage_min_ms=%.3f\n",
                  *std::min_element(latencies.begin(), latencies.end()));
      std::printf("key_to_damage_max_ms=%.3f\n",
                  *std::max_element(latencies.begin(), latencies.end()));
    }
    std::printf("damages_per_key=%.2f\n",
                static_cast<double>(watcher.Damages() - damages_before) / options.keys);
    std::printf("cpu_per_key_us=%.1f\n",
                static_cast<double>(cpu_after - cpu_before) / 1000.0 / options.keys);
  }

  if (options.idle_s > 0) {
    watcher.Pump(NowMs() + options.pre_idle_s * 1000, false);
    const long long cpu_before = CpuNs(pid);
    const long long switches_before = Switches(pid);
    const long damages_before = watcher.Damages();
    watcher.Pump(NowMs() + options.idle_s * 1000, false);
    std::printf("idle_s=%.1f\n", options.idle_s);
    std::printf("idle_cpu_us=%.1f\n", static_cast<double>(CpuNs(pid) - cpu_before) / 1000.0);
    std::printf("idle_wakeups=%lld\n", Switches(pid) - switches_before);
    std::printf("idle_damages=%ld\n", watcher.Damages() - damages_before);
    std::printf("idle_threads=%s\n", StatusField(pid, "Threads:").c_str());
  }

  if (!options.final_key.empty()) {
    watcher.Focus();
    const double sent = NowMs();
    send_key(options.final_key);
    const double damaged = watcher.Pump(sent + 2000, true);
    if (damaged >= 0) std::printf("final_key_to_damage_ms=%.3f\n", damaged - sent);
    watcher.Pump(NowMs() + 1000, false);
  }

  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return 0;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return 0;
}
