// SPDX-License-Identifier: MIT
#pragma once
// The PC speaker: a square wave at a frequency through the sound device, until switched off.
// Without a sound device it stays silent and everything else goes on.
//
// All of SDL's audio runs on the speaker's own thread, so the program never waits for a sound
// device to be found, opened or closed, except that a tone waits until its stream is open: the
// stream opens in the background as soon as the speaker exists, and again for the first tone
// after a rest.
//
// SDL's audio thread wakes for every buffer as long as the stream is open, even while no tone
// sounds, and its device watch (ALSA, PulseAudio) as long as the audio subsystem is up. So the
// speaker rests by itself: a short while after the last tone has faded (and after the first
// search when no tone comes) it closes the stream and ends SDL's audio subsystem.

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

  // Rests at once rather than after the short while: closes the stream and ends SDL's audio
  // subsystem when no tone sounds or fades, in the background.
  void Rest();
  // Whether the stream is open or opening: a device was found and the speaker does not rest.
  bool Streaming() const;
  // How many samples the stream has rendered since it last opened: what the sound device took.
  long long RenderedSamples() const;

 private:
  struct Device;
  std::unique_ptr<Device> device_;
};

}  // namespace console
