// SPDX-License-Identifier: MIT
// The speaker's stream through SDL's audio: SDL's audio thread asks for each buffer and the
// callback renders the square wave at the frequency asked for last.

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "console/speaker/sound_stream.h"
#include "console/speaker/square_wave.h"

namespace console {
namespace {

constexpr int kSampleRateHz = 48000;
// About 21 ms at 48 kHz: a beep starts and ends within a buffer of its time, and a sound server
// wakes the program half as often as with 10 ms.
constexpr Uint16 kBufferSamples = 1024;
// The most the callback renders ahead of the wall clock. A sound device takes its samples as it
// plays them and so never gets this far ahead; a device that takes them without waiting (ALSA's
// null device) would have SDL's audio thread fill buffers without pause and spin a core. Such a
// stream is slept back to kLeastAhead in one go, so its thread wakes ten times a second.
constexpr auto kMostAhead = std::chrono::milliseconds(150);
constexpr auto kLeastAhead = std::chrono::milliseconds(50);

// libasound reports every failed device probe on standard error ("ALSA lib ... cannot find
// card"), also when SDL only tries it on a machine without sound. A missing device is silence
// here, nothing to report, so its reporter is given a handler that says nothing. SDL loads the
// same library, and the handle stays open so that the handler does too.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  static const bool done = [] {
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return true;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto* set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
      set(&IgnoreAlsaError);
    return true;
  }();
  (void)done;
}

class SdlStream final : public SoundStream {
 public:
  SdlStream() = default;
  ~SdlStream() override {
    if (id_ == 0) return;
    closing_.store(true);
    SDL_CloseAudioDevice(id_);
    SDL_AudioQuit();
  }
  SdlStream(const SdlStream&) = delete;
  SdlStream& operator=(const SdlStream&) = delete;

  bool Open() {
    QuietAlsa();
    if (SDL_AudioInit(nullptr) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = &SdlStream::Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    id_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id_ == 0) {
      SDL_AudioQuit();
      return false;
    }
    wave_ = SquareWave(obtained.freq);  // the device starts paused: no callback runs yet
    stream_rate_hz_ = obtained.freq > 0 ? obtained.freq : kSampleRateHz;
    SDL_PauseAudioDevice(id_, 0);
    return true;
  }

  void SetFrequency(int frequency_hz) override {
    frequency_hz_.store(frequency_hz, std::memory_order_relaxed);
  }
  bool Silent() const override {
    return frequency_hz_.load(std::memory_order_relaxed) == 0 &&
           silent_.load(std::memory_order_relaxed);
  }
  long long RenderedSamples() const override {
    return rendered_total_.load(std::memory_order_relaxed);
  }

 private:
  static void Fill(void* user_data, Uint8* stream, int length_bytes) {
    auto* self = static_cast<SdlStream*>(user_data);
    const auto count = static_cast<std::size_t>(length_bytes) / sizeof(std::int16_t);
    self->KeepPace();
    self->wave_.SetFrequency(self->frequency_hz_.load(std::memory_order_relaxed));
    self->wave_.Render(reinterpret_cast<std::int16_t*>(stream), count);
    self->silent_.store(self->wave_.Silent(), std::memory_order_relaxed);
    self->rendered_samples_ += static_cast<std::int64_t>(count);
    self->rendered_total_.store(self->rendered_samples_, std::memory_order_relaxed);
  }

  void KeepPace() {
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    if (rendered_samples_ == 0) {
      stream_start_ = now;
      return;
    }
    const auto rendered = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(rendered_samples_) / stream_rate_hz_));
    const auto ahead = stream_start_ + rendered - now;
    // While the stream closes the callback does not sleep: SDL's ALSA close takes seconds then.
    if (ahead > kMostAhead && !closing_.load(std::memory_order_relaxed)) {
      std::this_thread::sleep_for(ahead - kLeastAhead);
    }
  }

  // Shared with the audio callback.
  std::atomic<int> frequency_hz_{0};
  std::atomic<bool> silent_{true};
  std::atomic<long long> rendered_total_{0};  // rendered_samples_ for other threads
  std::atomic<bool> closing_{false};
  // The callback's alone once the stream runs: the wave, when the stream's first buffer was
  // asked for, and what it rendered.
  SquareWave wave_{kSampleRateHz};
  std::chrono::steady_clock::time_point stream_start_;
  std::int64_t rendered_samples_ = 0;
  int stream_rate_hz_ = kSampleRateHz;

  SDL_AudioDeviceID id_ = 0;
};

}  // namespace

std::unique_ptr<SoundStream> OpenSdlStream() {
  auto stream = std::make_unique<SdlStream>();
  if (!stream->Open()) return nullptr;
  return stream;
}

}  // namespace console
