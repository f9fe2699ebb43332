// SPDX-License-Identifier: MIT
#pragma once
// What the window console hands its picture to: one of the presenters that show the 640 x 200
// surface in the window, scaled by PictureScaler and letterboxed in black.

#include "console/picture/surface.h"

namespace console {

class PicturePresenter {
 public:
  virtual ~PicturePresenter() = default;
  // Shows `surface` as it is now. `repaint`: the window system has lost what was shown (the
  // window was uncovered or resized), so all of it is sent again. False when nothing could be
  // drawn.
  virtual bool Present(const Surface& surface, bool repaint) = 0;
};

}  // namespace console
