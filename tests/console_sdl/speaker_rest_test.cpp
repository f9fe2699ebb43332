// SPDX-License-Identifier: MIT
// The speaker's rest: its sound stream, and with it SDL's audio thread, goes away while no tone
// sounds and comes back for the next tone.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "console/sdl/speaker.h"

namespace console {
namespace {

// Threads of this process whose name begins with SDL's name for audio threads.
int AudioThreads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("SDLAudio", 0) == 0) ++count;
  }
  return count;
}

// SDL names its audio thread from inside the thread, a moment after the device opened: the count
// once it is `expected`, or what it is after a second.
int AudioThreadsOnceSettled(int expected) {
  int count = AudioThreads();
  for (int i = 0; i < 100 && count != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    count = AudioThreads();
  }
  return count;
}

// Long enough for the audio thread to render past a tone's fade-out.
void LetTheStreamPlay() {
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

TEST(SpeakerRest, ClosesTheStreamOnlyWhenSilentAndOpensItForTheNextTone) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Speaker speaker;
  ASSERT_TRUE(speaker.HasDevice());
  ASSERT_TRUE(speaker.Streaming());
  ASSERT_EQ(AudioThreadsOnceSettled(1), 1);

  // A tone asked for but not yet rendered, and a sounding tone, keep the stream.
  speaker.On(440);
  speaker.Rest();
  EXPECT_TRUE(speaker.Streaming());
  LetTheStreamPlay();
  speaker.Rest();
  EXPECT_TRUE(speaker.Streaming());

  speaker.Off();
  LetTheStreamPlay();
  speaker.Rest();
  EXPECT_FALSE(speaker.Streaming());
  EXPECT_TRUE(speaker.HasDevice());
  EXPECT_EQ(AudioThreadsOnceSettled(0), 0);

  speaker.Off();  // off while resting opens nothing
  EXPECT_FALSE(speaker.Streaming());
  speaker.On(200);
  EXPECT_TRUE(speaker.Streaming());
  EXPECT_EQ(AudioThreadsOnceSettled(1), 1);
  speaker.Off();
}

TEST(SpeakerRest, WithoutASoundDeviceThereIsNothingToRest) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Speaker speaker;
  EXPECT_FALSE(speaker.Streaming());
  speaker.Rest();
  speaker.On(440);
  EXPECT_FALSE(speaker.Streaming());
  EXPECT_FALSE(speaker.HasDevice());
}

}  // namespace
}  // namespace console
