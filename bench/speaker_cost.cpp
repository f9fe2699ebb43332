// SPDX-License-Identifier: MIT
// What the speaker costs on the audio backend SDL_AUDIODRIVER names: CPU and wake-ups of the
// whole process while a tone sounds (from half a second after it began), in the 0.9 s after it
// while the stream lingers open and quiet, the CPU of the 0.6 s after that (the stream closes),
// and how long the first tone after that waits for its stream.
// `--peer` measures the least an SDL 2 program does instead: SDL's default buffer, a square wave in
// its callback, the device open throughout. Prints key=value lines (bench/speaker.sh runs it on
// every backend).
//   speaker_cost [--peer] [tone seconds, default 3]

#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "console/speaker/speaker.h"

namespace {

struct Usage {
  double cpu_ms = 0;
  long wakeups = 0;
};

// Every thread's CPU and context switches, those of threads that ended meanwhile too.
Usage Now() {
  Usage usage;
  rusage self{};
  ::getrusage(RUSAGE_SELF, &self);
  usage.cpu_ms = static_cast<double>(self.ru_utime.tv_sec + self.ru_stime.tv_sec) * 1e3 +
                 static_cast<double>(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e3;
  usage.wakeups = self.ru_nvcsw + self.ru_nivcsw;
  if (std::getenv("SPEAKER_COST_THREADS") != nullptr) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream comm(task.path() / "comm");
      std::ifstream schedstat(task.path() / "schedstat");
      std::string name;
      std::getline(comm, name);
      long long ns = 0;
      schedstat >> ns;
      std::fprintf(stderr, "  %s %.2f ms\n", name.c_str(), static_cast<double>(ns) / 1e6);
    }
  }
  return usage;
}

void Print(const char* label, const Usage& from, const Usage& to, double seconds) {
  std::printf("%s_cpu_ms_per_s=%.2f\n", label, (to.cpu_ms - from.cpu_ms) / seconds);
  std::printf("%s_wakeups_per_s=%.1f\n", label,
              static_cast<double>(to.wakeups - from.wakeups) / seconds);
}

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

int Speaker(double tone_s) {
  console::Speaker speaker;
  std::printf("device=%d\n", speaker.HasDevice() ? 1 : 0);
  std::printf("driver=%s\n", std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "");
  Sleep(1.0);  // the start's search for a device is over
  const Usage opening = Now();
  speaker.On(440);  // the stream opens again for it: SDL's audio subsystem, then the device
  Sleep(0.5);
  const Usage before = Now();
  std::printf("open_and_first_half_second_cpu_ms=%.2f\n", before.cpu_ms - opening.cpu_ms);
  Sleep(tone_s);
  const Usage tone = Now();
  speaker.Off();
  Sleep(0.9);  // the stream lingers for a second
  const Usage quiet = Now();
  Sleep(0.6);  // then closes
  const Usage after = Now();
  Print("tone", before, tone, tone_s);
  Print("open_quiet", tone, quiet, 0.9);
  std::printf("closing_cpu_ms=%.2f\n", after.cpu_ms - quiet.cpu_ms);
  Sleep(0.5);
  const auto on = std::chrono::steady_clock::now();
  speaker.On(440);  // returns once the tone sounds
  std::printf(
      "first_tone_after_rest_ms=%.2f\n",
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - on).count());
  Sleep(0.1);
  speaker.Off();
  return 0;
}

void PeerFill(void* user_data, Uint8* stream, int length_bytes) {
  auto* phase = static_cast<int*>(user_data);
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  for (int i = 0; i < length_bytes / 2; ++i, ++*phase) {
    samples[i] = static_cast<std::int16_t>((*phase / 55) % 2 != 0 ? 6000 : -6000);
  }
}

int Peer(double tone_s) {
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return 1;
  int phase = 0;
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.callback = &PeerFill;
  wanted.userdata = &phase;
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  std::printf("device=%d\n", id != 0 ? 1 : 0);
  std::printf("peer_buffer_samples=%d\n", obtained.samples);
  if (id == 0) return 0;
  SDL_PauseAudioDevice(id, 0);
  Sleep(0.5);
  const Usage before = Now();
  Sleep(tone_s);
  const Usage after = Now();
  Print("peer_tone", before, after, tone_s);
  SDL_CloseAudioDevice(id);
  SDL_Quit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool peer = false;
  double tone_s = 3.0;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--peer") {
      peer = true;
    } else {
      tone_s = std::atof(argv[i]);
    }
  }
  return peer ? Peer(tone_s) : Speaker(tone_s);
}
