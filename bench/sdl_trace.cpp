// SPDX-License-Identifier: MIT
// A library put in front of SDL with LD_PRELOAD, so the real diarix can be measured without a
// line of measuring code in it. It writes one line per observation to the file named by
// DIARIX_SDL_TRACE (nothing without it), each stamped with CLOCK_REALTIME in seconds, the clock
// that bash's $EPOCHREALTIME reads, so a script can set its own moments beside them:
//   load <t>                  the library was loaded (before diarix's main)
//   audio <t> <device> <ms>   the sound device opened (0: none), how long that took
//   window <t> <w>x<h>        the window created, its size
//   renderer <t> <name>       the renderer the window got
//   wait <t> <timeout_ms>     the program starts to wait for events (-1: for ever): an SDL
//                             event wait, or on X a poll() of diarix's own on the connection
//   key <t> <type>            a key press or text input taken from the queue
//   present <t> <ms>          a frame handed to the display (a renderer's present or an update
//                             of the window surface), when that call returned and how long it
//                             took; or, for a frame that the program sends to X itself in bands
//                             of shared memory (XShmPutImage), the program's first XFlush after
//                             them, and how long after the first band that came
//   init <t> <flags> <r> <ms> an SDL subsystem started (r < 0: failed), how long it took
//   audio_init <t> <r> <ms>   SDL's audio subsystem started (r < 0: failed), how long it took
//   audio_quit <t> <ms>       SDL's audio subsystem ended, how long that took
// Only the calls diarix makes itself pass through here; SDL's calls among its own functions do
// not, so nothing is counted twice. poll() is the exception, as libraries call it too: it is
// traced only when the program's own code calls it on the main thread.

#include <SDL.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
// clang-format on
#include <dlfcn.h>
#include <link.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::FILE* TraceFile() {
  static std::FILE* file = [] {
    const char* path = std::getenv("DIARIX_SDL_TRACE");
    std::FILE* opened = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (opened != nullptr) std::setvbuf(opened, nullptr, _IOLBF, 0);  // readable while it runs
    return opened;
  }();
  return file;
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Trace(const char* what, const char* detail) {
  std::FILE* file = TraceFile();
  if (file == nullptr) return;
  std::fprintf(file, "%s %.6f%s%s\n", what, Now(), detail[0] != '\0' ? " " : "", detail);
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The start of the program's own mapping: the first object dl_iterate_phdr reports.
const void* ProgramBase() {
  static const void* base = [] {
    const void* first_load = nullptr;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
          for (int i = 0; i < info->dlpi_phnum; ++i) {
            if (info->dlpi_phdr[i].p_type == PT_LOAD) {
              *static_cast<const void**>(out) =
                  reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
              break;
            }
          }
          return 1;  // the program comes first; stop there
        },
        &first_load);
    Dl_info found{};
    return first_load != nullptr && dladdr(first_load, &found) != 0 ? found.dli_fbase : nullptr;
  }();
  return base;
}

bool CalledFromProgram(const void* return_address) {
  Dl_info caller{};
  return dladdr(return_address, &caller) != 0 && caller.dli_fbase == ProgramBase();
}

void TraceKey(int got, const SDL_Event* event) {
  if (got == 0 || event == nullptr) return;
  if (event->type == SDL_KEYDOWN) Trace("key", "keydown");
  if (event->type == SDL_TEXTINPUT) Trace("key", "text");
}

__attribute__((constructor)) void TraceLoad() {
  Trace("load", "");
}

}  // namespace

extern "C" {

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto real = Real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  const double begin = Now();
  real(renderer);
  char detail[32];
  std::snprintf(detail, sizeof detail, "%.3f", (Now() - begin) * 1000);
  Trace("present", detail);
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto real = Real<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  const double begin = Now();
  const int result = real(window);
  char detail[32];
  std::snprintf(detail, sizeof detail, "%.3f", (Now() - begin) * 1000);
  Trace("present", detail);
  return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static const auto real =
      Real<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  const double begin = Now();
  const int result = real(window, rects, count);
  char detail[32];
  std::snprintf(detail, sizeof detail, "%.3f", (Now() - begin) * 1000);
  Trace("present", detail);
  return result;
}

int SDL_InitSubSystem(Uint32 flags) {
  static const auto real = Real<int (*)(Uint32)>("SDL_InitSubSystem");
  const double begin = Now();
  const int result = real(flags);
  char detail[64];
  std::snprintf(detail, sizeof detail, "0x%x %d %.3f", static_cast<unsigned>(flags), result,
                (Now() - begin) * 1000);
  Trace("init", detail);
  return result;
}

int SDL_AudioInit(const char* driver) {
  static const auto real = Real<int (*)(const char*)>("SDL_AudioInit");
  const double begin = Now();
  const int result = real(driver);
  char detail[64];
  std::snprintf(detail, sizeof detail, "%d %.3f", result, (Now() - begin) * 1000);
  Trace("audio_init", detail);
  return result;
}

void SDL_AudioQuit() {
  static const auto real = Real<void (*)()>("SDL_AudioQuit");
  const double begin = Now();
  real();
  char detail[32];
  std::snprintf(detail, sizeof detail, "%.3f", (Now() - begin) * 1000);
  Trace("audio_quit", detail);
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int is_capture,
                                      const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowed_changes) {
  static const auto real =
      Real<SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int)>(
          "SDL_OpenAudioDevice");
  const double begin = Now();
  const SDL_AudioDeviceID id = real(device, is_capture, desired, obtained, allowed_changes);
  char detail[48];
  std::snprintf(detail, sizeof detail, "%u %.3f", static_cast<unsigned>(id),
                (Now() - begin) * 1000);
  Trace("audio", detail);
  return id;
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  static const auto real =
      Real<SDL_Window* (*)(const char*, int, int, int, int, Uint32)>("SDL_CreateWindow");
  SDL_Window* window = real(title, x, y, w, h, flags);
  char detail[32];
  std::snprintf(detail, sizeof detail, "%dx%d", w, h);
  Trace("window", detail);
  return window;
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  static const auto real = Real<SDL_Renderer* (*)(SDL_Window*, int, Uint32)>("SDL_CreateRenderer");
  SDL_Renderer* renderer = real(window, index, flags);
  SDL_RendererInfo info{};
  if (renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0) {
    Trace("renderer", info.name);
  }
  return renderer;
}

int SDL_WaitEvent(SDL_Event* event) {
  static const auto real = Real<int (*)(SDL_Event*)>("SDL_WaitEvent");
  Trace("wait", "-1");
  const int got = real(event);
  TraceKey(got, event);
  return got;
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout_ms) {
  static const auto real = Real<int (*)(SDL_Event*, int)>("SDL_WaitEventTimeout");
  char detail[16];
  std::snprintf(detail, sizeof detail, "%d", timeout_ms);
  Trace("wait", detail);
  const int got = real(event, timeout_ms);
  TraceKey(got, event);
  return got;
}

int SDL_PollEvent(SDL_Event* event) {
  static const auto real = Real<int (*)(SDL_Event*)>("SDL_PollEvent");
  const int got = real(event);
  TraceKey(got, event);
  return got;
}

// The bands of a frame the program sends to X itself, and the moment the first of them went.
double g_first_band = 0;

Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int src_x, int src_y,
                  int dst_x, int dst_y, unsigned int width, unsigned int height, Bool send_event) {
  static const auto real = Real<Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int,
                                         unsigned int, unsigned int, Bool)>("XShmPutImage");
  if (g_first_band == 0 && CalledFromProgram(__builtin_return_address(0))) g_first_band = Now();
  return real(display, drawable, gc, image, src_x, src_y, dst_x, dst_y, width, height, send_event);
}

int XFlush(Display* display) {
  static const auto real = Real<int (*)(Display*)>("XFlush");
  const int result = real(display);
  if (g_first_band != 0 && CalledFromProgram(__builtin_return_address(0))) {
    char detail[32];
    std::snprintf(detail, sizeof detail, "%.3f", (Now() - g_first_band) * 1000);
    g_first_band = 0;
    Trace("present", detail);
  }
  return result;
}

int poll(pollfd* fds, nfds_t count, int timeout_ms) {
  static const auto real = Real<int (*)(pollfd*, nfds_t, int)>("poll");
  if (timeout_ms != 0 && gettid() == getpid() && CalledFromProgram(__builtin_return_address(0))) {
    char detail[16];
    std::snprintf(detail, sizeof detail, "%d", timeout_ms);
    Trace("wait", detail);
  }
  return real(fds, count, timeout_ms);
}

}  // extern "C"
