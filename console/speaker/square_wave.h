// SPDX-License-Identifier: MIT
#pragma once
// The speaker's tone as samples: a square wave that starts and stops through a ramp of about a
// millisecond and changes frequency only where a period ends, so switching never clicks.
// Header-only so that both consoles' speaker library carries it without SDL.

#include <cstddef>
#include <cstdint>

namespace console {

class SquareWave {
 public:
  static constexpr std::int16_t kAmplitude = 6000;

  explicit SquareWave(int sample_rate_hz)
      : sample_rate_hz_(sample_rate_hz > 0 ? sample_rate_hz : 48000),
        gain_step_(1.0 / (sample_rate_hz_ / 1000.0)) {}

  // 0 (or less) switches the tone off.
  void SetFrequency(int frequency_hz) { target_hz_ = frequency_hz > 0 ? frequency_hz : 0; }
  bool Silent() const { return playing_hz_ == 0; }

  void Render(std::int16_t* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = NextSample();
  }

 private:
  std::int16_t NextSample() {
    if (playing_hz_ == 0) {
      if (target_hz_ == 0) return 0;
      playing_hz_ = target_hz_;
      phase_ = 0.0;
    }
    if (target_hz_ != 0) {
      gain_ = gain_ + gain_step_ < 1.0 ? gain_ + gain_step_ : 1.0;
    } else {
      gain_ = gain_ - gain_step_ > 0.0 ? gain_ - gain_step_ : 0.0;
    }
    const double level = (phase_ < 0.5 ? 1.0 : -1.0) * gain_ * kAmplitude;
    phase_ += static_cast<double>(playing_hz_) / sample_rate_hz_;
    if (phase_ >= 1.0) {
      phase_ -= 1.0;
      if (target_hz_ != 0) playing_hz_ = target_hz_;  // a new frequency starts with a new period
    }
    if (target_hz_ == 0 && gain_ == 0.0) {
      playing_hz_ = 0;
      phase_ = 0.0;
    }
    return static_cast<std::int16_t>(level);
  }

  int sample_rate_hz_;
  double gain_step_;
  int target_hz_ = 0;
  int playing_hz_ = 0;
  double phase_ = 0.0;
  double gain_ = 0.0;
};

}  // namespace console
