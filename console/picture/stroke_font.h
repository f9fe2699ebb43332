// SPDX-License-Identifier: MIT
#pragma once
// The stroked fonts (Hershey Roman Triplex as `triplex`, Hershey Roman Simplex as `small`),
// compiled in. Text comes out as pixel line segments, so drawing it twice gives the same pixels.

#include <string_view>
#include <vector>

#include "console/console.h"

namespace console {

struct StrokeSegment {
  int x1, y1, x2, y2;  // both end points belong to the stroke
  friend bool operator==(const StrokeSegment&, const StrokeSegment&) = default;
};

// Pixels per font unit across the screen; down the screen a unit takes 2.4 times fewer pixels,
// because a pixel of the 640 x 200 screen is shown 2.4 times as tall as wide. Size 1 (the date
// header) keeps the longest header inside the top box; size 4 is the title size. Size 0 is size 1.
double StrokeScaleX(int size);

// Horizontal text: (x, y) is the top-left corner of the first cell; the capitals begin about
// a third of the cell height below it. Vertical text is the same text turned a quarter turn
// anticlockwise about the bottom-left corner of its first cell, which lies at (x, y): it reads
// upwards from y, the feet of the letters towards x, their tops to the left.
// Bytes without a glyph (below 32, 127 and above) leave a blank as wide as a space.
std::vector<StrokeSegment> StrokeTextSegments(Font font, TextDirection direction, int size, int x,
                                              int y, std::string_view bytes);

// How far the text advances along its direction, in pixels.
int StrokeTextLength(Font font, TextDirection direction, int size, std::string_view bytes);

}  // namespace console
