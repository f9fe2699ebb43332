// SPDX-License-Identifier: MIT
#pragma once
// The PC speaker: a square wave at a frequency through the sound device, until switched off.
// Without a sound device it stays silent and everything else goes on.

#include <memory>

namespace console {

class Speaker {
 public:
  Speaker();
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  void On(int frequency_hz);
  void Off();
  bool HasDevice() const;

  // SDL's audio thread wakes for every buffer (about 100 times a second) as long as the stream
  // is open, even while no tone sounds. Rest closes the stream when no tone sounds or fades, so a
  // program waiting for a key uses no CPU; the next On opens it again before the tone starts.
  void Rest();
  // Whether the stream is open: a device was found and the stream does not rest.
  bool Streaming() const;

 private:
  struct Device;
  std::unique_ptr<Device> device_;
};

}  // namespace console
