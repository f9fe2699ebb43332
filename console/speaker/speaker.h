// SPDX-License-Identifier: MIT
#pragma once
// The PC speaker: a square wave at a frequency through the sound device, until switched off.
// Without a sound device it stays silent and everything else goes on.
//
// All of SDL's audio runs on the speaker's own thread, so the program never waits for a sound
// device to be found, opened or closed, except that a tone waits until its stream is open: the
// stream opens in the background as soon as the speaker exists, and again for the first tone
// after a rest.

#include <memory>

namespace console {

class Speaker {
 public:
  Speaker();
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Sounds the tone; a resting speaker first opens its stream again (a few milliseconds on a
  // sound server), so the tone starts that much later but lasts as long as asked.
  void On(int frequency_hz);
  void Off();
  // Whether a sound device was found (waits for the first search to end).
  bool HasDevice() const;

  // SDL's audio thread wakes for every buffer (about 100 times a second) as long as the stream
  // is open, even while no tone sounds, and its device watch (ALSA, PulseAudio) as long as the
  // audio subsystem is up. Rest closes the stream and ends SDL's audio subsystem when no tone
  // sounds or fades, in the background, so a program waiting for a key uses no CPU.
  void Rest();
  // Whether the stream is open or opening: a device was found and the speaker does not rest.
  bool Streaming() const;

 private:
  struct Device;
  std::unique_ptr<Device> device_;
};

}  // namespace console
