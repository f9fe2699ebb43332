// SPDX-License-Identifier: MIT
#pragma once
// Shows the surface in an X11 window without a window-sized image in the program. SDL's window
// surface is an image as large as the window (33 MB in full screen on a 4K monitor) that the
// program writes and the X server copies; here the scaled picture goes to the server in bands of
// rows through two small shared-memory images instead, each written again once the server has
// read it (MIT-SHM's completion event). The window's pixels then live in the X server alone, and
// the bands stay in the processor's cache while the server takes them. What the window loses
// (uncovered, resized) is scaled again from the surface. After the first frame only the bands
// of rows that changed are scaled and sent, as in WindowPresenter. A row the magnified picture
// repeats is written into the band once and sent as often as it shows.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "console/picture/picture_scaling.h"
#include "console/picture/surface.h"
#include "console/sdl/picture_presenter.h"

namespace console {

class X11BandPresenter final : public PicturePresenter {
 public:
  // nullptr unless the window is on X11 and its server shares memory with the program and
  // shows 32-bit pixels as 0xRRGGBB (a local server in true colour): the caller then uses
  // SDL's window surface.
  static std::unique_ptr<X11BandPresenter> Make(SDL_Window* window);
  ~X11BandPresenter() override;
  X11BandPresenter(const X11BandPresenter&) = delete;
  X11BandPresenter& operator=(const X11BandPresenter&) = delete;

  bool Present(const Surface& surface, bool repaint) override;

 private:
  struct Connection;
  struct Band;
  explicit X11BandPresenter(std::unique_ptr<Connection> connection);

  bool MakeBands(int width);
  void DropBands();
  // Scales `out` (picture coordinates) band by band and sends it.
  bool Send(const Surface& surface, const PixelRect& out);
  // Waits until the server has read `band`; false when it does not say so in time.
  bool AwaitRead(Band& band);
  void DrawBars(int width, int height);

  SDL_Window* window_ = nullptr;
  std::unique_ptr<Connection> x_;
  std::vector<std::unique_ptr<Band>> bands_;
  std::size_t next_band_ = 0;
  int bands_width_ = 0;
  int band_rows_ = 0;
  int window_w_ = 0;
  int window_h_ = 0;
  PixelRect place_;
  std::optional<PictureScaler> scaler_;
  std::vector<int> row_of_;  // per row of a band sent: its row in the band's image
  std::vector<std::uint8_t> shown_;
  std::array<std::uint32_t, 16> shown_palette_{};
  std::uint64_t shown_generation_ = 0;
};

}  // namespace console
