// SPDX-License-Identifier: MIT
// The speaker's rest: its sound stream, SDL's audio thread and SDL's whole audio subsystem go
// away while no tone sounds, and come back for the next tone, which then sounds as long as the
// program asks.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/speaker/speaker.h"
#include "tests/support/temporary_folder.h"

namespace console {
namespace {

namespace fs = std::filesystem;

// Threads of this process whose name begins with SDL's name for audio threads.
int AudioThreads() {
  int count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("SDLAudio", 0) == 0) ++count;
  }
  return count;
}

bool AudioSubsystemUp() {
  return SDL_GetCurrentAudioDriver() != nullptr;
}

// The speaker works in the background: the value of `probe` once it is `expected`, or what it
// is after a second.
template <typename Probe>
auto OnceSettled(Probe probe, decltype(probe()) expected, int within_ms = 1000) {
  auto value = probe();
  for (int i = 0; i < within_ms / 10 && value != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    value = probe();
  }
  return value;
}

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(SpeakerRest, ClosesTheStreamOnlyWhenSilentAndEndsTheAudioSubsystem) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Speaker speaker;
  ASSERT_TRUE(speaker.HasDevice());
  ASSERT_TRUE(speaker.Streaming());
  ASSERT_EQ(OnceSettled(AudioThreads, 1), 1);

  // A tone asked for but not yet rendered, and a sounding tone, keep the stream.
  speaker.On(440);
  speaker.Rest();
  EXPECT_TRUE(speaker.Streaming());
  Sleep(60);  // long enough for the audio thread to render past a tone's fade-out
  speaker.Rest();
  EXPECT_TRUE(speaker.Streaming());

  speaker.Off();
  Sleep(60);
  speaker.Rest();
  EXPECT_FALSE(speaker.Streaming());
  EXPECT_TRUE(speaker.HasDevice());
  EXPECT_EQ(OnceSettled(AudioThreads, 0), 0);
  EXPECT_FALSE(OnceSettled(AudioSubsystemUp, false));

  speaker.Off();  // off while resting opens nothing
  Sleep(30);
  EXPECT_FALSE(speaker.Streaming());
  EXPECT_FALSE(AudioSubsystemUp());

  // The next tone returns only once its stream runs again.
  speaker.On(200);
  EXPECT_TRUE(speaker.Streaming());
  EXPECT_TRUE(AudioSubsystemUp());
  EXPECT_EQ(OnceSettled(AudioThreads, 1), 1);
  speaker.Off();
}

// SDL's disk driver writes what the stream plays into a file, in real time.
std::vector<std::int16_t> ReadSamples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return samples;
}

TEST(SpeakerRest, TheFirstToneAfterARestSoundsForAllOfItsTime) {
  const test_support::TemporaryFolder temp("speaker_rest");
  const fs::path file = temp.path() / "samples";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  double paused_ms = 0;  // from the tone asked for to its end, as the program saw it
  {
    Speaker speaker;
    ASSERT_TRUE(speaker.HasDevice());
    Sleep(30);
    speaker.Rest();  // the rest begins; the tone is asked for while the stream still closes
    const auto on = std::chrono::steady_clock::now();
    speaker.On(440);
    Sleep(100);  // the program's pause
    speaker.Off();
    paused_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - on).count();
    Sleep(100);
  }
  const auto samples = ReadSamples(file);
  std::size_t first = samples.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    first = std::min(first, i);
    last = i;
  }
  ASSERT_LT(first, samples.size()) << "the tone never sounded";
  // The pause at 48 kHz from the first sample to the end of the fade-out, give or take a buffer
  // (1024 samples) at either end for when the pause began and ended against the stream. A busy
  // machine may run the audio thread late and the pause long, so the lower bound leaves room.
  const auto sounded = static_cast<double>(last - first);
  EXPECT_GT(sounded, 0.6 * 4800);
  EXPECT_LT(sounded, paused_ms * 48 + 2 * 1024);
}

TEST(SpeakerRest, TheStreamClosesByItselfOnceTheLastToneHasFaded) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Speaker speaker;
  ASSERT_TRUE(speaker.HasDevice());
  // The stream the start opened to look for a device goes when no tone comes.
  EXPECT_FALSE(OnceSettled([&] { return speaker.Streaming(); }, false, 3000));
  EXPECT_EQ(OnceSettled(AudioThreads, 0), 0);

  // A tone that goes on keeps the stream for all of its time.
  speaker.On(440);
  EXPECT_TRUE(speaker.Streaming());
  Sleep(1500);
  EXPECT_TRUE(speaker.Streaming());
  EXPECT_EQ(AudioThreads(), 1);

  // Once it is off, the stream and SDL's audio subsystem go without a Rest.
  speaker.Off();
  EXPECT_FALSE(OnceSettled([&] { return speaker.Streaming(); }, false, 3000));
  EXPECT_EQ(OnceSettled(AudioThreads, 0), 0);
  EXPECT_FALSE(OnceSettled(AudioSubsystemUp, false));
  EXPECT_TRUE(speaker.HasDevice());
}

// ALSA's null device takes every buffer at once; SDL's audio thread would then render as fast as
// the CPU goes. The speaker renders no further ahead of the clock than a real device would let it.
TEST(SpeakerRest, ADeviceThatNeverWaitsIsFedOnlyAsFastAsTheToneLasts) {
  const test_support::TemporaryFolder temp("speaker_null_alsa");
  std::ofstream(temp.path() / ".asoundrc") << "pcm.!default {\n  type null\n}\n";
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  ::setenv("HOME", temp.path().c_str(), 1);
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  {
    Speaker speaker;
    if (!speaker.HasDevice()) {
      ::setenv("HOME", home.c_str(), 1);
      GTEST_SKIP() << "SDL has no ALSA driver here";
    }
    speaker.On(440);
    const auto on = std::chrono::steady_clock::now();
    Sleep(500);
    const long long rendered = speaker.RenderedSamples();
    const double elapsed_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - on).count();
    speaker.Off();
    EXPECT_GT(rendered, 0);
    // The time the stream was open (a little more than the tone) plus what may be rendered ahead.
    EXPECT_LT(static_cast<double>(rendered), (elapsed_s + 0.5) * 48000);
  }
  ::setenv("HOME", home.c_str(), 1);
}

TEST(SpeakerRest, WithoutASoundDeviceThereIsNothingToRest) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Speaker speaker;
  EXPECT_FALSE(speaker.HasDevice());
  EXPECT_FALSE(speaker.Streaming());
  speaker.Rest();
  speaker.On(440);
  EXPECT_FALSE(speaker.Streaming());
  EXPECT_FALSE(AudioSubsystemUp());
}

}  // namespace
}  // namespace console
