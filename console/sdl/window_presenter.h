// SPDX-License-Identifier: MIT
#pragma once
// Shows the 640 x 200 surface in the window through SDL's window surface (on X11 a shared-memory
// image the X server reads; X11BandPresenter does without it where it can): scaled on the CPU by
// PictureScaler, letterboxed in black. After the first frame only the bands of rows whose pixels
// changed are scaled again and sent, so a key that moves the cursor sends a few thousand pixels
// instead of the whole window. There is no OpenGL context and no renderer: for a picture this small
// a GPU saves nothing, and loading one would cost more at start-up and in memory than the whole
// diary.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/picture/picture_scaling.h"
#include "console/picture/surface.h"
#include "console/sdl/picture_presenter.h"

namespace console {

class WindowPresenter final : public PicturePresenter {
 public:
  explicit WindowPresenter(SDL_Window* window) : window_(window) {}

  // False when the window has no surface to draw into.
  bool Present(const Surface& surface, bool repaint) override;

  // The rectangles of the surface whose pixels differ between `before` and `after` (640 x 200
  // colour indices each): bands of neighbouring changed rows, each as wide as its changes.
  static std::vector<PixelRect> ChangedBands(const std::vector<std::uint8_t>& before,
                                             const std::vector<std::uint8_t>& after);

 private:
  void DrawAll(SDL_Surface* target, const Surface& surface);
  void Draw(SDL_Surface* target, const Surface& surface, const PixelRect& out);

  SDL_Window* window_;
  SDL_Surface* target_ = nullptr;  // the window surface drawn last; SDL replaces it on resizes
  int target_w_ = 0;
  int target_h_ = 0;
  Uint32 target_format_ = 0;
  PixelRect place_;                      // where the picture lies in the window
  std::optional<PictureScaler> scaler_;  // for place_'s size
  std::vector<std::uint32_t> staging_;   // for window formats other than 32-bit RGB
  std::vector<std::uint8_t> shown_;      // the colour indices on screen
  std::vector<SDL_Rect> sent_;           // the rectangles of a frame, kept for the next
  std::array<std::uint32_t, 16> shown_palette_{};
  std::uint64_t shown_generation_ = 0;
};

}  // namespace console
