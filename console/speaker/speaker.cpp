// SPDX-License-Identifier: MIT
#include "console/speaker/speaker.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "console/speaker/sound_stream.h"

namespace console {
namespace {

// How long the stream stays open after the last tone has faded: the tones of a melody, and the
// beeps of days paged through at a steady pace, share one opening; a beep asked for while the
// stream closes waits for that (ALSA: about 0.2 s) and the opening.
constexpr auto kLinger = std::chrono::seconds(1);
// A tone waits at most this long for its stream to open; a sound server that takes longer is
// treated as gone for that tone.
constexpr auto kOpenWait = std::chrono::seconds(2);

// A sound server is asked first unless SDL_AUDIODRIVER names another of SDL's drivers: it plays
// the tone with a fraction of the wake-ups SDL's audio thread needs, and it is where the
// desktop's sound goes anyway (PipeWire answers for PulseAudio too). SDL remains for everything
// else, with its own order of drivers.
bool SoundServerFirst() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver == nullptr || *driver == '\0') return true;
  const std::string_view name(driver);
  return name == "pulseaudio" || name == "pulse";
}

std::unique_ptr<SoundStream> OpenAnyStream() {
  if (SoundServerFirst()) {
    if (auto stream = OpenPulseStream()) return stream;
  }
  return OpenSdlStream();
}

}  // namespace

// The speaker's thread opens and closes the stream: SDL's audio subsystem is started and ended
// there alone (SDL_InitSubSystem is not used for audio: its reference counts are shared with the
// window's subsystems on the main thread and not safe to change from two threads), and a sound
// server's connection is made and ended there. The main thread only asks for the stream open or
// closed and sets the tone of the stream that is open.
struct Speaker::Device {
  // Shared between the main thread and the speaker's thread, under `mutex`.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::unique_ptr<SoundStream> stream;  // while open
  int frequency_hz = 0;                 // the tone asked for last; 0 is off
  bool want_open = true;                // the search for a device starts at once
  bool open = false;                    // the stream runs
  bool searched = false;                // the first search has ended
  bool found = false;                   // a device was found; false for good when it fails to open
  bool stop = false;
  // Since when no tone has been asked for while the stream is open; the stream closes kLinger
  // after it once the wave is silent.
  std::chrono::steady_clock::time_point quiet_since = std::chrono::steady_clock::now();
  // The stream's rendered samples, kept for RenderedSamples once it has closed.
  long long rendered_before_close = 0;

  std::thread thread;

  // Under `mutex`: no tone sounds or fades.
  bool Quiet() const { return frequency_hz == 0 && (stream == nullptr || stream->Silent()); }

  // On the speaker's thread, under `mutex`: an open stream that has been quiet for kLinger is no
  // longer wanted.
  bool QuietLongEnough() const {
    return open && want_open && Quiet() &&
           std::chrono::steady_clock::now() - quiet_since >= kLinger;
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      const auto asked = [this] { return stop || want_open != open; };
      if (open && want_open) {
        // An open stream is looked at again once it may have been quiet for long enough.
        changed.wait_until(lock, quiet_since + kLinger, asked);
        if (!stop && QuietLongEnough()) want_open = false;
        if (!asked()) {
          if (!Quiet()) quiet_since = std::chrono::steady_clock::now();
          continue;
        }
      } else {
        changed.wait(lock, asked);
      }
      if (stop) break;
      if (want_open) {
        lock.unlock();
        auto opened = OpenAnyStream();
        lock.lock();
        open = opened != nullptr;
        stream = std::move(opened);
        rendered_before_close = 0;
        quiet_since = std::chrono::steady_clock::now();
        if (!searched) found = open;
        searched = true;
        if (!open) {
          found = false;  // gone: silence from now on
          want_open = false;
        }
      } else {
        open = false;  // a tone asked for from now on waits for the stream to open again
        auto closing = std::move(stream);
        if (closing) rendered_before_close = closing->RenderedSamples();
        lock.unlock();
        closing.reset();
        lock.lock();
      }
      changed.notify_all();
    }
    auto closing = std::move(stream);
    open = false;
    lock.unlock();
    closing.reset();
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
    device.frequency_hz = 0;
    if (device.stream) device.stream->SetFrequency(0);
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
  if (!device.open) return;
  device.frequency_hz = frequency_hz;
  device.stream->SetFrequency(frequency_hz);
}

void Speaker::Off() {
  On(0);
}

void Speaker::Rest() {
  Device& device = *device_;
  std::lock_guard lock(device.mutex);
  if (!device.open || !device.want_open) return;
  if (!device.Quiet()) return;  // a tone sounds or fades
  device.want_open = false;
  device.changed.notify_all();
}

bool Speaker::Streaming() const {
  std::lock_guard lock(device_->mutex);
  return device_->want_open && (device_->found || !device_->searched);
}

long long Speaker::RenderedSamples() const {
  std::lock_guard lock(device_->mutex);
  return device_->stream ? device_->stream->RenderedSamples() : device_->rendered_before_close;
}

bool Speaker::HasDevice() const {
  std::unique_lock lock(device_->mutex);
  device_->WaitForSearch(lock);
  return device_->found;
}

}  // namespace console
