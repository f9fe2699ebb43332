// SPDX-License-Identifier: MIT
#include "console/picture/surface_console.h"

namespace console {

// Passes each drawing call on to one Surface, after running BeforeDrawing so that a derived
// console can get ready before the surface changes. Opening also runs OnOpenGraphics and then puts
// the surface back to its defaults, while closing runs only its own hook.
void SurfaceConsole::OpenGraphics() {
  BeforeDrawing();
  OnOpenGraphics();
  // Entering the graphics mode starts from its defaults.
  surface_.SetBackground(kBlack);
  surface_.SetColor(15);
  surface_.SetLineStyle(LineStyle::kNormal);
  surface_.SetFill(FillPattern::kSolid, 15);
  surface_.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
  // Besides blanking the pixels, this raises the generation even when they were all 0 already, so
  // a presenter sees a change after every opening.
  surface_.Clear();
}

// Nothing is cleared here: pixels and settings stay until a later call changes them.
void SurfaceConsole::CloseGraphics() {
  OnCloseGraphics();
}

void SurfaceConsole::ClearScreen() {
  BeforeDrawing();
  surface_.Clear();
}

void SurfaceConsole::SetBackground(int colour) {
  BeforeDrawing();
  surface_.SetBackground(colour);
}

void SurfaceConsole::SetColor(int colour) {
  BeforeDrawing();
  surface_.SetColor(colour);
}

void SurfaceConsole::SetLineStyle(LineStyle style) {
  BeforeDrawing();
  surface_.SetLineStyle(style);
}

void SurfaceConsole::DrawLine(int x1, int y1, int x2, int y2) {
  BeforeDrawing();
  surface_.DrawLine(x1, y1, x2, y2);
}

void SurfaceConsole::DrawRectangle(int x1, int y1, int x2, int y2) {
  BeforeDrawing();
  surface_.DrawRectangle(x1, y1, x2, y2);
}

void SurfaceConsole::SetFill(FillPattern pattern, int colour) {
  BeforeDrawing();
  surface_.SetFill(pattern, colour);
}

void SurfaceConsole::FillBar(int x1, int y1, int x2, int y2) {
  BeforeDrawing();
  surface_.FillBar(x1, y1, x2, y2);
}

void SurfaceConsole::SetTextStyle(Font font, TextDirection direction, int size) {
  BeforeDrawing();
  surface_.SetTextStyle(font, direction, size);
}

void SurfaceConsole::DrawText(int x, int y, std::string_view bytes) {
  BeforeDrawing();
  surface_.DrawText(x, y, bytes);
}

void SurfaceConsole::MoveTo(int x, int y) {
  BeforeDrawing();
  surface_.MoveTo(x, y);
}

// BeforeDrawing is not const and so cannot run here; until the first MoveTo the answer is 0.
int SurfaceConsole::CurrentX() const {
  return surface_.CurrentX();
}
int SurfaceConsole::CurrentY() const {
  return surface_.CurrentY();
}

}  // namespace console
