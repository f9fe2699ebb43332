// SPDX-License-Identifier: MIT
#include "console/speaker/speaker.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "console/speaker/square_wave.h"

namespace console {
namespace {

constexpr int kSampleRateHz = 48000;
// About 10 ms at 48 kHz: a beep starts at once and ends on time.
constexpr Uint16 kBufferSamples = 512;
// A tone waits at most this long for its stream to open; a sound server that takes longer is
// treated as gone for that tone.
constexpr auto kOpenWait = std::chrono::seconds(2);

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

// The speaker's thread owns SDL's audio subsystem: it alone calls SDL_AudioInit, opens and
// closes the device and calls SDL_AudioQuit. (SDL_InitSubSystem is not used for audio: its
// reference counts are shared with the window's subsystems on the main thread and not safe to
// change from two threads.) The main thread only asks for the stream open or closed and sets the
// frequency, which the audio callback reads.
struct Speaker::Device {
  // Shared with the audio callback.
  std::atomic<int> frequency_hz{0};  // the tone asked for last; 0 is off
  std::atomic<bool> silent{true};    // the wave has faded out
  SquareWave wave{kSampleRateHz};    // the callback's alone once the stream runs

  // Shared between the main thread and the speaker's thread, under `mutex`.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool want_open = true;  // the search for a device starts at once
  bool open = false;      // the stream runs
  bool searched = false;  // the first search has ended
  bool found = false;     // a device was found; false for good when it fails to open
  bool stop = false;

  SDL_AudioDeviceID id = 0;  // the speaker's thread's
  std::thread thread;

  static void Fill(void* user_data, Uint8* stream, int length_bytes) {
    auto* device = static_cast<Device*>(user_data);
    device->wave.SetFrequency(device->frequency_hz.load(std::memory_order_relaxed));
    device->wave.Render(reinterpret_cast<std::int16_t*>(stream),
                        static_cast<std::size_t>(length_bytes) / sizeof(std::int16_t));
    device->silent.store(device->wave.Silent(), std::memory_order_relaxed);
  }

  // On the speaker's thread: the audio subsystem up and the stream running, silent; false
  // without a sound device, and then the subsystem is down again.
  bool OpenStream() {
    if (SDL_AudioInit(nullptr) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = &Device::Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
      SDL_AudioQuit();
      return false;
    }
    wave = SquareWave(obtained.freq);  // the device starts paused: no callback runs yet
    silent.store(true);
    SDL_PauseAudioDevice(id, 0);
    return true;
  }

  void CloseStream() {
    SDL_CloseAudioDevice(id);
    id = 0;
    SDL_AudioQuit();
  }

  void Run() {
    QuietAlsa();
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stop || want_open != open; });
      if (stop) break;
      if (want_open) {
        lock.unlock();
        const bool opened = OpenStream();
        lock.lock();
        open = opened;
        if (!searched) found = opened;
        searched = true;
        if (!opened) {
          found = false;  // gone: silence from now on
          want_open = false;
        }
      } else {
        open = false;  // a tone asked for from now on waits for the stream to open again
        lock.unlock();
        CloseStream();
        lock.lock();
      }
      changed.notify_all();
    }
    if (open) {
      lock.unlock();
      CloseStream();
    }
    SDL_TLSCleanup();  // SDL's per-thread data (its error message) of a thread SDL did not make
  }

  void WaitForSearch(std::unique_lock<std::mutex>& lock) const {
    changed.wait(lock, [this] { return searched; });
  }
};

Speaker::Speaker() : device_(std::make_unique<Device>()) {
  // Sound must not change what SIGINT and SIGTERM do: each console handles them itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  device_->thread = std::thread([device = device_.get()] { device->Run(); });
}

Speaker::~Speaker() {
  {
    std::lock_guard lock(device_->mutex);
    device_->stop = true;
  }
  device_->changed.notify_all();
  device_->thread.join();
}

void Speaker::On(int frequency_hz) {
  Device& device = *device_;
  if (frequency_hz <= 0) {
    device.frequency_hz.store(0);
    return;
  }
  std::unique_lock lock(device.mutex);
  device.WaitForSearch(lock);
  if (!device.found) return;
  if (!device.want_open) {
    device.want_open = true;
    device.changed.notify_all();
  }
  if (!device.changed.wait_for(lock, kOpenWait, [&] { return device.open || !device.found; })) {
    return;
  }
  if (device.open) device.frequency_hz.store(frequency_hz);
}

void Speaker::Off() {
  On(0);
}

void Speaker::Rest() {
  Device& device = *device_;
  std::lock_guard lock(device.mutex);
  if (!device.open || !device.want_open) return;
  if (device.frequency_hz.load() != 0 || !device.silent.load()) return;  // a tone sounds or fades
  device.want_open = false;
  device.changed.notify_all();
}

bool Speaker::Streaming() const {
  std::lock_guard lock(device_->mutex);
  return device_->want_open && (device_->found || !device_->searched);
}

bool Speaker::HasDevice() const {
  std::unique_lock lock(device_->mutex);
  device_->WaitForSearch(lock);
  return device_->found;
}

}  // namespace console
