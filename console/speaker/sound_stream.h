// SPDX-License-Identifier: MIT
#pragma once
// An open sound stream that plays the speaker's square wave: through SDL's audio, or straight
// to a PulseAudio (or PipeWire) sound server. Opened and destroyed (closed) on the speaker's
// thread; the tone is set from the program's thread while it is open.

#include <memory>

namespace console {

class SoundStream {
 public:
  virtual ~SoundStream() = default;

  // The tone from now on; 0 switches it off. The change is heard a fixed short while later.
  virtual void SetFrequency(int frequency_hz) = 0;
  // Whether the wave has faded out after the last tone.
  virtual bool Silent() const = 0;
  // How many samples the stream has rendered since it opened.
  virtual long long RenderedSamples() const = 0;
};

// SDL's audio subsystem up and its default device playing silence; nullptr without a sound
// device, and then the subsystem is down again. Closing ends the subsystem.
std::unique_ptr<SoundStream> OpenSdlStream();

// A playback stream on the sound server PULSE_SERVER or the session's names; nullptr when none
// answers.
std::unique_ptr<SoundStream> OpenPulseStream();

}  // namespace console
