// SPDX-License-Identifier: MIT
#pragma once
// The graphics of the diary consoles that draw into the software surface: the SDL window and
// the tests' scripted console.

#include <string_view>

#include "console/console.h"
#include "console/picture/surface.h"

namespace console {

// A DiaryConsole whose graphics operations draw into a Surface. BeforeDrawing runs before every
// graphics operation, so a window can open itself lazily at the first one.
class SurfaceConsole : public DiaryConsole {
 public:
  void OpenGraphics() override;
  void CloseGraphics() override;
  void ClearScreen() override;
  void SetBackground(int colour) override;
  void SetColor(int colour) override;
  void SetLineStyle(LineStyle style) override;
  void DrawLine(int x1, int y1, int x2, int y2) override;
  void DrawRectangle(int x1, int y1, int x2, int y2) override;
  void SetFill(FillPattern pattern, int colour) override;
  void FillBar(int x1, int y1, int x2, int y2) override;
  void SetTextStyle(Font font, TextDirection direction, int size) override;
  void DrawText(int x, int y, std::string_view bytes) override;
  void MoveTo(int x, int y) override;
  int CurrentX() const override;
  int CurrentY() const override;

  const Surface& surface() const { return surface_; }

 protected:
  virtual void BeforeDrawing() {}
  virtual void OnOpenGraphics() {}
  virtual void OnCloseGraphics() {}
  Surface& mutable_surface() { return surface_; }

 private:
  Surface surface_;
};

}  // namespace console
