// SPDX-License-Identifier: MIT
#pragma once
// The PC speaker: a square wave at a frequency through the sound device, until switched off.
// Without a sound device it stays silent and everything else goes on.
//
// The wave goes straight to a PulseAudio or PipeWire sound server where one answers (unless
// SDL_AUDIODRIVER names another of SDL's drivers), and through SDL's audio otherwise. All of it
// runs on the speaker's own thread, so the program never waits for a sound device to be found,
// opened or closed, except that a tone waits until its stream is open: the stream opens in the
// background as soon as the speaker exists, and again for the first tone after a rest.
//
// An open stream costs wake-ups even while no tone sounds (SDL's audio thread for every buffer,
// its device watch as long as its audio subsystem is up; a sound server's requests for more of
// the wave). So the speaker rests by itself: a short while after the last tone has faded (and
// after the first search when no tone comes) it closes the stream, and ends SDL's audio
// subsystem or the connection to the server.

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

  // Rests at once rather than after the short while: closes the stream when no tone sounds or
  // fades, in the background.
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
