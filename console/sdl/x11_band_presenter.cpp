// SPDX-License-Identifier: MIT
#include "console/sdl/x11_band_presenter.h"

// clang-format off
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
// clang-format on
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <chrono>

#include "console/sdl/display_loss_watch.h"
#include "console/sdl/window_presenter.h"

namespace console {
namespace {

// Pixels in one band: half a megabyte, which stays in the cache between the scaler's
// writing and the server's reading.
constexpr int kBandPixels = 128 * 1024;
// The server reads a band at once; a band it has not confirmed after this is taken as read.
constexpr auto kLongestRead = std::chrono::seconds(2);

// Attaching a segment fails on a server that cannot reach this machine's shared memory (a
// remote display): that error is the answer, not a fault.
bool g_attach_failed = false;
int NoteAttachError(Display* /*display*/, XErrorEvent* /*error*/) {
  g_attach_failed = true;
  return 0;
}

}  // namespace

struct X11BandPresenter::Connection {
  Display* display = nullptr;
  ::Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  int completion_type = 0;
};

struct X11BandPresenter::Band {
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  bool attached = false;
  bool in_flight = false;  // sent, and not yet confirmed read by the server
};

std::unique_ptr<X11BandPresenter> X11BandPresenter::Make(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  auto x = std::make_unique<Connection>();
  x->display = info.info.x11.display;
  x->window = info.info.x11.window;
  if (XShmQueryExtension(x->display) != True) return nullptr;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x->display, x->window, &attributes) == 0) return nullptr;
  Visual* visual = attributes.visual;
  // The scaler's 0xFFRRGGBB words are the pixels as they are, in the machine's byte order, as
  // they are in SDL's window surface (which gives its windows a DirectColor visual where there
  // is one, with a colour map that shows each value as itself).
  const bool rgb = visual != nullptr &&
                   (visual->c_class == TrueColor || visual->c_class == DirectColor) &&
                   visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                   visual->blue_mask == 0xFF && (attributes.depth == 24 || attributes.depth == 32);
  const bool byte_order =
      (ImageByteOrder(x->display) == LSBFirst) == (std::endian::native == std::endian::little);
  if (!rgb || !byte_order) return nullptr;
  x->visual = visual;
  x->depth = attributes.depth;
  x->completion_type = XShmGetEventBase(x->display) + ShmCompletion;
  x->gc = XCreateGC(x->display, x->window, 0, nullptr);
  if (x->gc == nullptr) return nullptr;
  XSetGraphicsExposures(x->display, x->gc, False);
  std::unique_ptr<X11BandPresenter> presenter(new X11BandPresenter(std::move(x)));
  presenter->window_ = window;
  // One band now: whether the server takes shared memory, and what pixels its images hold.
  if (!presenter->MakeBands(std::max(1, attributes.width))) return nullptr;
  return presenter;
}

X11BandPresenter::X11BandPresenter(std::unique_ptr<Connection> connection)
    : x_(std::move(connection)) {}

X11BandPresenter::~X11BandPresenter() {
  DropBands();
  if (x_->gc != nullptr && !DisplayLossWatch::Lost()) XFreeGC(x_->display, x_->gc);
}

void X11BandPresenter::DropBands() {
  const bool lost = DisplayLossWatch::Lost();
  if (!lost) {
    for (auto& band : bands_) AwaitRead(*band);
  }
  for (auto& band : bands_) {
    if (band->attached && !lost) XShmDetach(x_->display, &band->segment);
    if (band->image != nullptr) {
      band->image->data = nullptr;  // the segment's, not Xlib's to free
      XDestroyImage(band->image);
    }
    if (band->segment.shmaddr != nullptr) shmdt(band->segment.shmaddr);
  }
  if (!lost && !bands_.empty()) XSync(x_->display, False);
  bands_.clear();
  bands_width_ = 0;
}

bool X11BandPresenter::MakeBands(int width) {
  DropBands();
  const int rows = std::max(1, kBandPixels / width);
  for (int i = 0; i < 2; ++i) {
    auto band = std::make_unique<Band>();
    band->image =
        XShmCreateImage(x_->display, x_->visual, static_cast<unsigned>(x_->depth), ZPixmap, nullptr,
                        &band->segment, static_cast<unsigned>(width), static_cast<unsigned>(rows));
    if (band->image == nullptr || band->image->bits_per_pixel != 32 ||
        band->image->bytes_per_line % 4 != 0) {
      if (band->image != nullptr) XDestroyImage(band->image);
      band->image = nullptr;
      DropBands();
      return false;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(band->image->bytes_per_line) * static_cast<std::size_t>(rows);
    band->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* address = band->segment.shmid >= 0 ? shmat(band->segment.shmid, nullptr, 0) : nullptr;
    if (address == reinterpret_cast<void*>(-1)) address = nullptr;
    band->segment.shmaddr = static_cast<char*>(address);
    band->image->data = band->segment.shmaddr;
    band->segment.readOnly = False;
    bool attached = false;
    if (address != nullptr) {
      XSync(x_->display, False);
      g_attach_failed = false;
      const XErrorHandler previous = XSetErrorHandler(NoteAttachError);
      attached = XShmAttach(x_->display, &band->segment) != 0;
      XSync(x_->display, False);
      XSetErrorHandler(previous);
      attached = attached && !g_attach_failed;
    }
    // Removed at once: the segment goes when the program and the server have let go of it,
    // however the program ends.
    if (band->segment.shmid >= 0) shmctl(band->segment.shmid, IPC_RMID, nullptr);
    band->attached = attached;
    bands_.push_back(std::move(band));
    if (!attached) {
      DropBands();
      return false;
    }
  }
  bands_width_ = width;
  band_rows_ = rows;
  next_band_ = 0;
  return true;
}

bool X11BandPresenter::AwaitRead(Band& band) {
  if (!band.in_flight) return true;
  struct Match {
    int type;
    ShmSeg segment;
  } match{x_->completion_type, band.segment.shmseg};
  auto is_completion = [](Display* /*display*/, XEvent* event, XPointer argument) -> Bool {
    const auto* wanted = reinterpret_cast<const Match*>(argument);
    return event->type == wanted->type &&
                   reinterpret_cast<const XShmCompletionEvent*>(event)->shmseg == wanted->segment
               ? True
               : False;
  };
  const auto give_up = std::chrono::steady_clock::now() + kLongestRead;
  XEvent event{};
  while (!DisplayLossWatch::Lost()) {
    if (XCheckIfEvent(x_->display, &event, is_completion, reinterpret_cast<XPointer>(&match))) {
      band.in_flight = false;
      return true;
    }
    if (std::chrono::steady_clock::now() >= give_up) break;
    pollfd connection{ConnectionNumber(x_->display), POLLIN, 0};
    ::poll(&connection, 1, 100);
  }
  band.in_flight = false;
  return false;
}

void X11BandPresenter::DrawBars(int width, int height) {
  XSetForeground(x_->display, x_->gc, 0);
  const PixelRect p = place_;
  const struct {
    int x, y, w, h;
  } bars[] = {{0, 0, width, p.y},
              {0, p.y + p.h, width, height - p.y - p.h},
              {0, p.y, p.x, p.h},
              {p.x + p.w, p.y, width - p.x - p.w, p.h}};
  for (const auto& bar : bars) {
    if (bar.w > 0 && bar.h > 0) {
      XFillRectangle(x_->display, x_->window, x_->gc, bar.x, bar.y, static_cast<unsigned>(bar.w),
                     static_cast<unsigned>(bar.h));
    }
  }
}

bool X11BandPresenter::Send(const Surface& surface, const PixelRect& out) {
  if (out.w <= 0 || out.h <= 0 || bands_.empty()) return true;
  bool read_in_time = true;
  for (int y = out.y; y < out.y + out.h;) {
    // As many rows as the band's distinct rows show: each row the picture repeats (most, when
    // it is magnified) is written once and sent as often as it shows.
    const int rows = scaler_->RowsWithDistinct(y, out.y + out.h - y, band_rows_);
    Band& band = *bands_[next_band_];
    next_band_ = (next_band_ + 1) % bands_.size();
    read_in_time = AwaitRead(band) && read_in_time;
    if (DisplayLossWatch::Lost()) return false;
    row_of_.resize(static_cast<std::size_t>(rows));
    scaler_->ScaleDistinctRows(surface, PixelRect{out.x, y, out.w, rows},
                               reinterpret_cast<std::uint32_t*>(band.image->data),
                               band.image->bytes_per_line / 4, row_of_.data());
    // Rows that follow each other in the band too go in one request; the last request of the
    // band asks the server to say when it has read it.
    for (int i = 0; i < rows;) {
      int run = 1;
      while (i + run < rows && row_of_[static_cast<std::size_t>(i + run)] ==
                                   row_of_[static_cast<std::size_t>(i)] + run) {
        ++run;
      }
      XShmPutImage(x_->display, x_->window, x_->gc, band.image, 0,
                   row_of_[static_cast<std::size_t>(i)], place_.x + out.x, place_.y + y + i,
                   static_cast<unsigned>(out.w), static_cast<unsigned>(run),
                   i + run == rows ? True : False);
      i += run;
    }
    band.in_flight = true;
    y += rows;
  }
  return read_in_time;
}

bool X11BandPresenter::Present(const Surface& surface, bool repaint) {
  if (DisplayLossWatch::Lost()) return false;
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return false;
  const bool new_size = w != window_w_ || h != window_h_;
  if (new_size) {
    window_w_ = w;
    window_h_ = h;
    const PixelRect place = LetterboxRect(w, h);
    if (!scaler_ || !(place == place_)) {
      place_ = place;
      scaler_.emplace(place.w, place.h);
    }
    // The bands are as wide as the picture; a narrower picture keeps the wider ones. Without
    // them nothing can be shown: the next frame tries again.
    if (place.w > bands_width_ && !MakeBands(place.w)) {
      window_w_ = 0;
      window_h_ = 0;
      return false;
    }
  }
  std::array<std::uint32_t, 16> palette{};
  for (int i = 0; i < 16; ++i) palette[static_cast<std::size_t>(i)] = surface.Rgb(i);
  const bool whole = new_size || repaint || shown_.empty() || palette != shown_palette_;
  if (!whole && surface.Generation() == shown_generation_) return true;

  bool sent = true;
  if (whole) {
    DrawBars(w, h);
    sent = Send(surface, PixelRect{0, 0, scaler_->Width(), scaler_->Height()});
  } else {
    for (const PixelRect& band : WindowPresenter::ChangedBands(shown_, surface.Pixels())) {
      sent = Send(surface, scaler_->OutputRectOf(band)) && sent;
    }
  }
  // Every band confirmed before the frame counts as shown: no completion is left over for the
  // event queue, and the next frame may write the bands at once.
  for (auto& band : bands_) sent = AwaitRead(*band) && sent;
  shown_ = surface.Pixels();
  shown_palette_ = palette;
  shown_generation_ = surface.Generation();
  return sent && !DisplayLossWatch::Lost();
}

}  // namespace console
