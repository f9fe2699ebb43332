// SPDX-License-Identifier: MIT
// The one way a failure is shown, and the speaker's short confirmations and refusals.

#include "diary/diary.h"
#include "diary/screen_layout.h"

namespace diary {

using console::Font;
using console::TextDirection;

void Diary::ErrorFlash(std::string_view message) {
  auto& c = con();
  c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
  c.SoundOn(200);
  Wait(500);
  c.SoundOff();
  DrawStatusText(c, kFlashX, message);
  Wait(4000);
  EraseStatusText(c, kFlashX, message);
}

void Diary::Beep(int frequency_hz, int duration_ms) {
  auto& c = con();
  c.SoundOn(frequency_hz);
  Wait(duration_ms);
  c.SoundOff();
}

void Diary::Wait(int duration_ms) {
  if (!session_.exiting) {
    con().Pause(duration_ms);
    return;
  }
  // Once the exit sequence runs, a further quit request must not keep the month from being saved.
  try {
    con().Pause(duration_ms);
  } catch (const console::QuitRequested&) {
  }
}

}  // namespace diary
