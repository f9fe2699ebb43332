// SPDX-License-Identifier: MIT
#pragma once
// The sounds of a real console's key wait. A typed character the diary's code page cannot hold
// (the euro sign, a dash) never becomes a key; it is refused with the beep the diary gives a key
// it does not take. A while without keys lets the speaker close its sound stream: only the first
// tone after such a rest waits for the device to open again.

#include <chrono>

#include "console/speaker_and_pauses.h"

namespace console {

inline constexpr auto kSpeakerRestAfter = std::chrono::seconds(10);

inline void SoundRefusal(SpeakerAndPauses& speaker) {
  speaker.SoundOn(200);
  speaker.Pause(100);
  speaker.SoundOff();
}

}  // namespace console
