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
// About 21 ms at 48 kHz: a beep starts and ends within a buffer of its time, and a sound server
// wakes the program half as often as with 10 ms.
constexpr Uint16 kBufferSamples = 1024;
// How long the stream stays open after the last tone has faded: the tones of a melody, and the
// beeps of days paged through at a steady pace, share one opening; a beep asked for while the
// stream closes waits for that (ALSA: about 0.2 s) and the opening.
constexpr auto kLinger = std::chrono::seconds(1);
// The most the callback renders ahead of the wall clock. A sound device takes its samples as it
// plays them and so never gets this far ahead; a device that takes them without waiting (ALSA's
// null device) would have SDL's audio thread fill buffers without pause and spin a core. Such a
// stream is slept back to kLeastAhead in one go, so its thread wakes ten times a second.
constexpr auto kMostAhead = std::chrono::milliseconds(150);
constexpr auto kLeastAhead = std::chrono::milliseconds(50);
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
  // The callback's alone: when the stream's first buffer was asked for, and what it rendered.
  std::chrono::steady_clock::time_point stream_start;
  std::int64_t rendered_samples = 0;
  std::atomic<long long> rendered_total{0};  // rendered_samples for other threads
  int stream_rate_hz = kSampleRateHz;
  // Set while the stream closes: SDL's ALSA close takes seconds if the callback sleeps then.
  std::atomic<bool> closing{false};

  // Shared between the main thread and the speaker's thread, under `mutex`.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool want_open = true;  // the search for a device starts at once
  bool open = false;      // the stream runs
  bool searched = false;  // the first search has ended
  bool found = false;     // a device was found; false for good when it fails to open
  bool stop = false;
  // Since when no tone has been asked for while the stream is open; the stream closes kLinger
  // after it once the wave is silent.
  std::chrono::steady_clock::time_point quiet_since = std::chrono::steady_clock::now();

  SDL_AudioDeviceID id = 0;  // the speaker's thread's
  std::thread thread;

  static void Fill(void* user_data, Uint8* stream, int length_bytes) {
    auto* device = static_cast<Device*>(user_data);
    const auto count = static_cast<std::size_t>(length_bytes) / sizeof(std::int16_t);
    device->KeepPace();
    device->wave.SetFrequency(device->frequency_hz.load(std::memory_order_relaxed));
    device->wave.Render(reinterpret_cast<std::int16_t*>(stream), count);
    device->silent.store(device->wave.Silent(), std::memory_order_relaxed);
    device->rendered_samples += static_cast<std::int64_t>(count);
    device->rendered_total.store(device->rendered_samples, std::memory_order_relaxed);
  }

  void KeepPace() {
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    if (rendered_samples == 0) {
      stream_start = now;
      return;
    }
    const auto rendered = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(rendered_samples) / stream_rate_hz));
    const auto ahead = stream_start + rendered - now;
    if (ahead > kMostAhead && !closing.load(std::memory_order_relaxed)) {
      std::this_thread::sleep_for(ahead - kLeastAhead);
    }
  }

  // On the speaker's thread, under `mutex`: an open stream that has been quiet for kLinger with
  // its wave faded out is no longer wanted.
  bool QuietLongEnough() const {
    return open && want_open && frequency_hz.load() == 0 && silent.load() &&
           std::chrono::steady_clock::now() - quiet_since >= kLinger;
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
    stream_rate_hz = obtained.freq > 0 ? obtained.freq : kSampleRateHz;
    rendered_samples = 0;
    rendered_total.store(0);
    SDL_PauseAudioDevice(id, 0);
    return true;
  }

  void CloseStream() {
    closing.store(true);
    SDL_CloseAudioDevice(id);
    closing.store(false);
    id = 0;
    SDL_AudioQuit();
  }

  void Run() {
    QuietAlsa();
    std::unique_lock lock(mutex);
    for (;;) {
      const auto asked = [this] { return stop || want_open != open; };
      if (open && want_open) {
        // An open stream is looked at again once it may have been quiet for long enough.
        changed.wait_until(lock, quiet_since + kLinger, asked);
        if (!stop && QuietLongEnough()) want_open = false;
        if (!asked()) {
          if (frequency_hz.load() != 0 || !silent.load()) {
            quiet_since = std::chrono::steady_clock::now();
          }
          continue;
        }
      } else {
        changed.wait(lock, asked);
      }
      if (stop) break;
      if (want_open) {
        lock.unlock();
        const bool opened = OpenStream();
        lock.lock();
        open = opened;
        quiet_since = std::chrono::steady_clock::now();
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
    std::lock_guard lock(device.mutex);
    device.frequency_hz.store(0);
    device.quiet_since = std::chrono::steady_clock::now();
    device.changed.notify_all();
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

long long Speaker::RenderedSamples() const {
  return device_->rendered_total.load(std::memory_order_relaxed);
}

bool Speaker::HasDevice() const {
  std::unique_lock lock(device_->mutex);
  device_->WaitForSearch(lock);
  return device_->found;
}

}  // namespace console
