// SPDX-License-Identifier: MIT
// The speaker's square wave (rendered directly) and the speaker on SDL's dummy and on a missing
// sound device.

#include "console/speaker/speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/speaker/square_wave.h"

namespace console {
namespace {

constexpr int kRate = 48000;

std::vector<std::int16_t> Render(SquareWave& wave, std::size_t count) {
  std::vector<std::int16_t> samples(count);
  wave.Render(samples.data(), samples.size());
  return samples;
}

// Lengths of the runs of equal sign, zero samples counted with neither.
std::vector<int> HalfPeriods(const std::vector<std::int16_t>& samples) {
  std::vector<int> runs;
  int sign = 0;
  for (const std::int16_t s : samples) {
    const int now = s > 0 ? 1 : (s < 0 ? -1 : 0);
    if (now == 0) continue;
    if (now != sign) runs.push_back(0);
    sign = now;
    ++runs.back();
  }
  return runs;
}

TEST(SquareWave, SilentUntilSwitchedOn) {
  SquareWave wave(kRate);
  for (const std::int16_t s : Render(wave, 1000)) ASSERT_EQ(s, 0);
  EXPECT_TRUE(wave.Silent());
}

TEST(SquareWave, StartsAndStopsThroughARampWithoutAJump) {
  SquareWave wave(kRate);
  wave.SetFrequency(440);
  const auto start = Render(wave, 4800);  // 100 ms
  // The first samples rise gradually instead of jumping to full level.
  EXPECT_GT(start[0], 0);
  EXPECT_LT(start[0], SquareWave::kAmplitude / 10);
  EXPECT_EQ(*std::max_element(start.begin(), start.end()), SquareWave::kAmplitude);

  wave.SetFrequency(0);
  const auto stop = Render(wave, 4800);
  // Within about a millisecond the level falls off steadily and then stays at zero.
  int last_nonzero = -1;
  for (int i = 0; i < static_cast<int>(stop.size()); ++i) {
    if (stop[i] != 0) last_nonzero = i;
  }
  EXPECT_GT(last_nonzero, 10);
  EXPECT_LE(last_nonzero, kRate / 1000 + 1);
  for (int i = 1; i <= last_nonzero; ++i) {
    EXPECT_LE(std::abs(stop[i]), std::abs(stop[i - 1]) + 1) << "at sample " << i;
  }
  EXPECT_TRUE(wave.Silent());
}

TEST(SquareWave, HalfPeriodsMatchTheFrequencyAndChangeOnlyAtAPeriodEnd) {
  SquareWave wave(kRate);
  wave.SetFrequency(200);  // 240 samples per period
  auto samples = Render(wave, 1000);
  wave.SetFrequency(400);  // 120 samples per period
  const auto after = Render(wave, 2000);
  samples.insert(samples.end(), after.begin(), after.end());

  const auto runs = HalfPeriods(samples);
  ASSERT_GT(runs.size(), 12u);
  // 1000 samples hold four whole periods of 200 Hz and a sixth of the fifth: that period
  // ends at 200 Hz (two half periods of 120) before 400 Hz (half periods of 60) begins.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_NEAR(runs[i], 120, 1) << "half period " << i;
  for (std::size_t i = 10; i + 1 < runs.size(); ++i) {
    EXPECT_NEAR(runs[i], 60, 1) << "half period " << i;
  }
}

TEST(Speaker, MissingSoundDeviceIsSilenceAndNothingElse) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Speaker speaker;
  EXPECT_FALSE(speaker.HasDevice());
  speaker.On(440);
  speaker.Off();
}

TEST(Speaker, PlaysOnTheDummyDeviceAndLeavesSignalsAlone) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Speaker speaker;
  EXPECT_TRUE(speaker.HasDevice());
  // Ctrl+C still does what the program chose (here: the default, ending it).
  for (const int signal_number : {SIGINT, SIGTERM}) {
    struct sigaction now {};
    ::sigaction(signal_number, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << signal_number;
  }
  speaker.On(440);
  speaker.On(200);
  speaker.Off();
}

}  // namespace
}  // namespace console
