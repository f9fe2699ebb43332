#include "console/sdl/speaker.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "console/sdl/square_wave.h"

namespace console {
namespace {

constexpr int kSampleRateHz = 48000;
// About 10 ms at 48 kHz: a beep starts at once and ends on time.
constexpr Uint16 kBufferSamples = 512;

}  // namespace

struct Speaker::Device {
  SDL_AudioDeviceID id = 0;
  SquareWave wave{kSampleRateHz};

  static void Fill(void* user_data, Uint8* stream, int length_bytes) {
    auto* device = static_cast<Device*>(user_data);
    device->wave.Render(reinterpret_cast<std::int16_t*>(stream),
                        static_cast<std::size_t>(length_bytes) / sizeof(std::int16_t));
  }
};

Speaker::Speaker() {
  // Sound must not change what SIGINT and SIGTERM do: each console handles them itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  auto device = std::make_unique<Device>();
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &Device::Fill;
  wanted.userdata = device.get();
  SDL_AudioSpec obtained{};
  device->id =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device->id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  device->wave = SquareWave(obtained.freq);
  SDL_PauseAudioDevice(device->id, 0);
  device_ = std::move(device);
}

Speaker::~Speaker() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_->id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::On(int frequency_hz) {
  if (!device_) return;
  SDL_LockAudioDevice(device_->id);
  device_->wave.SetFrequency(frequency_hz);
  SDL_UnlockAudioDevice(device_->id);
}

void Speaker::Off() {
  On(0);
}

bool Speaker::HasDevice() const {
  return device_ != nullptr;
}

}  // namespace console
