// SPDX-License-Identifier: MIT
#include "console/sdl/window_presenter.h"

#include <algorithm>
#include <cstring>

namespace console {
namespace {

// Changed rows this close together are sent as one band: fewer, larger rectangles cost less than
// many thin ones, each of which is a request to the X server.
constexpr int kBandGap = 8;
// More bands than this are sent as their bounding box.
constexpr std::size_t kMaxBands = 8;

// The pixels are colour indices, so a new palette can change the picture while every index stays
// the same; Present compares this copy with the last one to notice that.
std::array<std::uint32_t, 16> PaletteOf(const Surface& surface) {
  std::array<std::uint32_t, 16> palette{};
  for (int i = 0; i < 16; ++i) palette[static_cast<std::size_t>(i)] = surface.Rgb(i);
  return palette;
}

// Formats that take the scaler's 0xFFRRGGBB words as they are: RGB888 has the same layout and
// ignores the top byte.
bool IsRgb32(Uint32 format) {
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

std::vector<PixelRect> WindowPresenter::ChangedBands(const std::vector<std::uint8_t>& before,
                                                     const std::vector<std::uint8_t>& after) {
  std::vector<PixelRect> bands;
  const auto width = static_cast<std::size_t>(Surface::kWidth);
  // Also the guard for the row pointers below, which assume full-sized buffers.
  if (before.size() != after.size() || after.size() != width * Surface::kHeight) {
    return {PixelRect{0, 0, Surface::kWidth, Surface::kHeight}};
  }
  int last_changed_row = -kBandGap - 1;
  for (int y = 0; y < Surface::kHeight; ++y) {
    const std::uint8_t* a = before.data() + static_cast<std::size_t>(y) * width;
    const std::uint8_t* b = after.data() + static_cast<std::size_t>(y) * width;
    // Past this line the row has a differing pixel, which is what stops both searches below.
    if (std::memcmp(a, b, width) == 0) continue;
    int x0 = 0;
    while (a[x0] == b[x0]) ++x0;
    int x1 = Surface::kWidth - 1;
    while (a[x1] == b[x1]) --x1;
    // With a gap of 8, changes in rows 10 and 18 share a band, while row 19 after row 10 begins a
    // new one.
    if (!bands.empty() && y - last_changed_row <= kBandGap) {
      PixelRect& band = bands.back();
      // Taken before band.x moves, since band.w counts from the old x: a band at 100, 20 wide,
      // joined by changes in 90 to 110 gives right 120, x 90 and width 30.
      const int right = std::max(band.x + band.w, x1 + 1);
      band.x = std::min(band.x, x0);
      band.w = right - band.x;
      band.h = y - band.y + 1;
    } else {
      bands.push_back(PixelRect{x0, y, x1 - x0 + 1, 1});
    }
    last_changed_row = y;
  }
  // Bands are found top down, so the first and the last give the box its top and bottom.
  if (bands.size() > kMaxBands) {
    int left = Surface::kWidth;
    int right = 0;
    for (const PixelRect& band : bands) {
      left = std::min(left, band.x);
      right = std::max(right, band.x + band.w);
    }
    const int top = bands.front().y;
    const int bottom = bands.back().y + bands.back().h;
    bands = {PixelRect{left, top, right - left, bottom - top}};
  }
  return bands;
}

// `out` is in picture coordinates; place_ moves it to its spot in the window.
void WindowPresenter::Draw(SDL_Surface* target, const Surface& surface, const PixelRect& out) {
  if (out.w <= 0 || out.h <= 0) return;
  auto* pixels = static_cast<std::uint8_t*>(target->pixels);
  const int bytes_per_pixel = target->format->BytesPerPixel;
  std::uint8_t* corner = pixels + static_cast<std::ptrdiff_t>(place_.y + out.y) * target->pitch +
                         static_cast<std::ptrdiff_t>(place_.x + out.x) * bytes_per_pixel;
  // The scaler takes its stride in pixels, so the pitch in bytes must divide by 4.
  if (IsRgb32(target_format_) && target->pitch % 4 == 0) {
    scaler_->Scale(surface, out, reinterpret_cast<std::uint32_t*>(corner), target->pitch / 4);
    return;
  }
  staging_.resize(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h));
  scaler_->Scale(surface, out, staging_.data(), out.w);
  SDL_ConvertPixels(out.w, out.h, SDL_PIXELFORMAT_ARGB8888, staging_.data(), out.w * 4,
                    target_format_, corner, target->pitch);
}

// The fill also paints the letterbox bars, which partial frames never touch.
void WindowPresenter::DrawAll(SDL_Surface* target, const Surface& surface) {
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  if (scaler_) Draw(target, surface, PixelRect{0, 0, scaler_->Width(), scaler_->Height()});
}

bool WindowPresenter::Present(const Surface& surface, bool repaint) {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (target == nullptr) return false;
  // The address alone does not prove it is the same surface: a new one may be allocated where the
  // old one was.
  const bool new_target = target != target_ || target->w != target_w_ || target->h != target_h_ ||
                          target->format->format != target_format_;
  if (new_target) {
    target_ = target;
    target_w_ = target->w;
    target_h_ = target->h;
    target_format_ = target->format->format;
    const PixelRect place = LetterboxRect(target->w, target->h);
    if (!scaler_ || !(place == place_)) {
      place_ = place;
      if (place.w > 0 && place.h > 0) {
        scaler_.emplace(place.w, place.h);
      } else {
        // Without a scaler the window is only filled with black.
        scaler_.reset();
      }
    }
  }
  const auto palette = PaletteOf(surface);
  const bool whole = new_target || shown_.empty() || palette != shown_palette_;
  // An unchanged generation spares comparing the pixels.
  const bool changed = whole || surface.Generation() != shown_generation_;
  if (!changed && !repaint) return true;

  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  sent_.clear();
  if (whole) {
    DrawAll(target, surface);
  } else if (changed && scaler_) {
    for (const PixelRect& band : ChangedBands(shown_, surface.Pixels())) {
      const PixelRect out = scaler_->OutputRectOf(band);
      Draw(target, surface, out);
      // SDL wants window coordinates, hence place_ is added here as in Draw.
      sent_.push_back(SDL_Rect{place_.x + out.x, place_.y + out.y, out.w, out.h});
    }
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  // The next frame's changes are measured against this copy.
  shown_ = surface.Pixels();
  shown_palette_ = palette;
  shown_generation_ = surface.Generation();

  // For a repaint without changes nothing was drawn above: the window surface still holds the last
  // frame and is sent again whole.
  if (whole || repaint) return SDL_UpdateWindowSurface(window_) == 0;
  // The generation can move on without a pixel ending up different.
  if (sent_.empty()) return true;
  return SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size())) == 0;
}

}  // namespace console
