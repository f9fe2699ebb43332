// SPDX-License-Identifier: MIT
#include "console/sdl/speaker.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>

#include "console/sdl/square_wave.h"

namespace console {
namespace {

constexpr int kSampleRateHz = 48000;
// About 10 ms at 48 kHz: a beep starts at once and ends on time.
constexpr Uint16 kBufferSamples = 512;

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

}  // namespace

struct Speaker::Device {
  SDL_AudioDeviceID id = 0;  // 0 while the stream rests
  SquareWave wave{kSampleRateHz};
  int frequency_hz = 0;  // the tone asked for last; 0 is off

  static void Fill(void* user_data, Uint8* stream, int length_bytes) {
    auto* device = static_cast<Device*>(user_data);
    device->wave.Render(reinterpret_cast<std::int16_t*>(stream),
                        static_cast<std::size_t>(length_bytes) / sizeof(std::int16_t));
  }

  // Opens the stream and starts it, silent; false without a sound device.
  bool Open() {
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = &Device::Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) return false;
    wave = SquareWave(obtained.freq);  // the device starts paused: no callback runs yet
    SDL_PauseAudioDevice(id, 0);
    return true;
  }
};

Speaker::Speaker() {
  // Sound must not change what SIGINT and SIGTERM do: each console handles them itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  auto device = std::make_unique<Device>();
  if (!device->Open()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  device_ = std::move(device);
}

Speaker::~Speaker() {
  if (!device_) return;
  if (device_->id != 0) SDL_CloseAudioDevice(device_->id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::On(int frequency_hz) {
  if (!device_) return;
  if (device_->id == 0) {
    if (frequency_hz <= 0) return;  // resting is silence already
    if (!device_->Open()) {         // the device has gone: silence from now on
      device_.reset();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
  }
  SDL_LockAudioDevice(device_->id);
  device_->frequency_hz = frequency_hz > 0 ? frequency_hz : 0;
  device_->wave.SetFrequency(frequency_hz);
  SDL_UnlockAudioDevice(device_->id);
}

void Speaker::Off() {
  On(0);
}

void Speaker::Rest() {
  if (!device_ || device_->id == 0) return;
  SDL_LockAudioDevice(device_->id);
  const bool silent = device_->frequency_hz == 0 && device_->wave.Silent();
  SDL_UnlockAudioDevice(device_->id);
  if (!silent) return;  // a tone sounds or is still fading out
  SDL_CloseAudioDevice(device_->id);
  device_->id = 0;
}

bool Speaker::Streaming() const {
  return device_ && device_->id != 0;
}

bool Speaker::HasDevice() const {
  return device_ != nullptr;
}

}  // namespace console
