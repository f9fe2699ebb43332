// SPDX-License-Identifier: MIT
#pragma once
// The PC speaker and the waits that time its tones and the programs' messages.

#include "console/quit_requested.h"

namespace console {

class SpeakerAndPauses {
 public:
  virtual ~SpeakerAndPauses() = default;

  // A tone at `frequency_hz` until SoundOff: the programs' beeps and their short melodies.
  virtual void SoundOn(int frequency_hz) = 0;
  // Silence until the next SoundOn.
  virtual void SoundOff() = 0;
  // Returns after `duration_ms`: a tone's length, or how long a title or message stays shown.
  // Virtual time in tests. Throws QuitRequested.
  virtual void Pause(int duration_ms) = 0;
};

}  // namespace console
