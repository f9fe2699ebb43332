// SPDX-License-Identifier: MIT
// The speaker's stream straight to a PulseAudio sound server (PipeWire's speaks the same
// protocol). SDL's driver hands the server one buffer of 21 ms at a time and so wakes the
// program about ninety times a second; here the server holds almost half a second of the wave
// and asks for more five times a second. A tone that starts, stops or changes is written over
// the part of that queue which has not played yet, at the place that plays a fixed short while
// after it was asked for: every tone lasts exactly as long as the program asked, whatever the
// size of the queue.

#include <errno.h>  // program_invocation_short_name: the client's name the server shows
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "console/speaker/sound_stream.h"
#include "console/speaker/square_wave.h"

namespace console {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSampleRateHz = 48000;
// The wave the server holds ahead of what plays, and how much of it must have played before it
// asks for more. The server gives the sound card's side of the path what is left over twice the
// request (20 ms here) and keeps the rest in the stream's queue, where it can still be replaced.
constexpr pa_usec_t kQueuedUsec = 420 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kRequestUsec = 200 * PA_USEC_PER_MSEC;
// A change of tone is heard this much later than the sound card's side of the path would allow:
// room for the server to take the change before it hands the place on to the sound card.
constexpr double kMarginS = 0.010;
// Longer than the wave's ramp at a start or stop.
constexpr std::int64_t kRampSamples = kSampleRateHz / 500;
// A change never goes before the place the server has read up to by now (reckoned from its
// answer), plus this.
constexpr double kSafetyS = 0.003;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// Holds the loop's lock: libpulse's objects are touched only under it, from any thread.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

class PulseStream final : public SoundStream {
 public:
  PulseStream() = default;
  ~PulseStream() override {
    if (loop_ == nullptr) return;
    {
      const LoopLock lock(loop_);
      if (stream_ != nullptr) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
      }
      if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
      }
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  // Connects and waits until the stream plays; false when no server answers.
  bool Open() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr || pa_threaded_mainloop_start(loop_) < 0) return false;
    const LoopLock lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), program_invocation_short_name);
    if (context_ == nullptr) return false;
    pa_context_set_state_callback(context_, &PulseStream::Signal, this);
    // Without a server running there is nothing to ask: no server is started for a beep.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(state)) return false;
      pa_threaded_mainloop_wait(loop_);
    }
    const pa_sample_spec spec{PA_SAMPLE_S16NE, kSampleRateHz, 1};
    stream_ = pa_stream_new(context_, "speaker", &spec, nullptr);
    if (stream_ == nullptr) return false;
    pa_stream_set_state_callback(stream_, &PulseStream::Signal, this);
    pa_stream_set_write_callback(stream_, &PulseStream::OnWritable, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kQueuedUsec, &spec));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestUsec, &spec));
    attr.fragsize = static_cast<std::uint32_t>(-1);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) <
        0) {
      return false;
    }
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream_);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state)) return false;
      pa_threaded_mainloop_wait(loop_);
    }
    return true;
  }

  void SetFrequency(int frequency_hz) override {
    // Asked for now, not once the loop's thread lets go of the lock.
    const Clock::time_point asked_at = Clock::now();
    const LoopLock lock(loop_);
    pending_.push_back({frequency_hz > 0 ? frequency_hz : 0, asked_at});
    if (frequency_hz > 0) silent_.store(false);
    if (timing_asked_) return;  // the answer under way places this change too
    // Where the stream plays now is the server's to say: its answer places the change.
    if (pa_operation* asked = pa_stream_update_timing_info(stream_, &PulseStream::OnTiming, this)) {
      pa_operation_unref(asked);
      timing_asked_ = true;
    } else {
      PlacePending(nullptr);
    }
  }

  bool Silent() const override { return silent_.load(); }
  long long RenderedSamples() const override { return rendered_.load(); }

 private:
  struct Change {
    int frequency_hz;
    Clock::time_point asked;
  };
  // The wave's state just before the sample at `index`; every written piece and every change
  // begins with one, so the wave can be rendered again from any place in the queue.
  struct Mark {
    std::int64_t index;
    SquareWave wave;
  };

  static void Signal(pa_context* /*context*/, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseStream*>(self)->loop_, 0);
  }
  static void Signal(pa_stream* /*stream*/, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseStream*>(self)->loop_, 0);
  }
  static void OnWritable(pa_stream* /*stream*/, std::size_t bytes, void* self) {
    static_cast<PulseStream*>(self)->Append(
        static_cast<std::int64_t>(bytes / sizeof(std::int16_t)));
  }
  static void OnTiming(pa_stream* stream, int success, void* self) {
    auto* me = static_cast<PulseStream*>(self);
    me->timing_asked_ = false;
    const pa_timing_info* timing = success != 0 ? pa_stream_get_timing_info(stream) : nullptr;
    if (timing != nullptr && timing->read_index_corrupt != 0) timing = nullptr;
    me->PlacePending(timing);
  }

  // The wave continued at the end of the queue.
  void Append(std::int64_t samples) {
    if (samples <= 0) return;
    marks_.push_back({written_, wave_});
    scratch_.resize(static_cast<std::size_t>(samples));
    wave_.Render(scratch_.data(), scratch_.size());
    Write(written_, PA_SEEK_RELATIVE);
    written_ += samples;
    Settled();
    // Marks far behind what can still be replaced go.
    const std::int64_t oldest =
        written_ - 4 * static_cast<std::int64_t>(kQueuedUsec * kSampleRateHz / PA_USEC_PER_SEC);
    while (marks_.size() > 1 && marks_[1].index <= oldest) marks_.pop_front();
  }

  // Where the changes asked for since the last time go: each at the place that plays kMarginS
  // beyond the sound card's configured share of the path after it was asked for. A group the
  // server's answer came too late for goes later as a whole, so that its tones keep their
  // lengths, and so do the rest of a tone whose start went later. Without the server's timing,
  // from the end of the queue.
  std::vector<std::int64_t> PlacesOf(const pa_timing_info* timing, std::int64_t& shift) const {
    const auto now = Clock::now();
    std::vector<std::int64_t> places;
    places.reserve(pending_.size());
    std::int64_t earliest = written_;
    for (const Change& change : pending_) {
      const double after_first_s = Seconds(change.asked - pending_.front().asked);
      places.push_back(written_ + std::llround(after_first_s * kSampleRateHz));
    }
    if (timing != nullptr) {
      const std::int64_t read =
          timing->read_index / static_cast<std::int64_t>(sizeof(std::int16_t));
      // The sample at the read index plays sink_usec after the timing was taken, and that was
      // transport_usec before the timestamp.
      const double age_s = static_cast<double>(pa_timeval_age(&timing->timestamp)) / 1e6;
      const double behind_s = static_cast<double>(timing->transport_usec) / 1e6 -
                              static_cast<double>(timing->sink_usec) / 1e6;
      const double delay_s = static_cast<double>(timing->configured_sink_usec) / 1e6 + kMarginS;
      for (std::size_t i = 0; i < pending_.size(); ++i) {
        const double asked_s = age_s - Seconds(now - pending_[i].asked);  // after the timestamp
        places[i] = read + std::llround((asked_s + behind_s + delay_s) * kSampleRateHz);
      }
      // The server reads on as the sound plays; the place it has reached by now is taken.
      const double transport_s = static_cast<double>(timing->transport_usec) / 1e6;
      earliest = read + std::llround((age_s + transport_s + kSafetyS) * kSampleRateHz);
    }
    shift = std::max<std::int64_t>(0, earliest - places.front());
    if (!wave_.Silent()) shift = std::max(shift, lag_);
    shift = std::max(shift, last_change_ - places.front());
    for (std::int64_t& place : places) place += shift;
    return places;
  }

  // Writes the changes asked for since the last time over the queue, each at its place.
  void PlacePending(const pa_timing_info* timing) {
    if (pending_.empty()) return;
    std::int64_t shift = 0;
    const std::vector<std::int64_t> places = PlacesOf(timing, shift);
    if (marks_.empty()) marks_.push_back({written_, wave_});
    // A change beyond the queue's end: the wave runs on until there first.
    if (places.front() > written_) Append(places.front() - written_);
    const std::int64_t first = std::max(places.front(), marks_.front().index);

    // The wave as it was written up to the first change, then rendered anew from there.
    std::size_t mark = marks_.size() - 1;
    while (mark > 0 && marks_[mark].index > first) --mark;
    SquareWave wave = marks_[mark].wave;
    scratch_.resize(static_cast<std::size_t>(first - marks_[mark].index));
    wave.Render(scratch_.data(), scratch_.size());
    marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(mark) + 1, marks_.end());
    if (marks_.back().index == first) marks_.pop_back();

    // At least the last change's ramp is written, so that a tone switched off is silent at the
    // end of the queue at once.
    const std::int64_t end = std::max(written_, places.back() + kRampSamples);
    scratch_.resize(static_cast<std::size_t>(end - first));
    std::int64_t at = first;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      const std::int64_t place = std::max(places[i], at);
      wave.Render(scratch_.data() + (at - first), static_cast<std::size_t>(place - at));
      at = place;
      wave.SetFrequency(pending_[i].frequency_hz);
      marks_.push_back({at, wave});
    }
    wave.Render(scratch_.data() + (at - first), static_cast<std::size_t>(end - at));
    Write(first, PA_SEEK_ABSOLUTE);
    lag_ = shift;
    wave_ = wave;
    written_ = end;
    last_change_ = places.back();
    pending_.clear();
    Settled();
  }

  // scratch_ into the stream at `index` (an absolute seek) or after what was written last.
  void Write(std::int64_t index, pa_seek_mode_t seek) {
    if (scratch_.empty()) return;
    const std::int64_t offset =
        seek == PA_SEEK_ABSOLUTE ? index * static_cast<std::int64_t>(sizeof(std::int16_t)) : 0;
    pa_stream_write(stream_, scratch_.data(), scratch_.size() * sizeof(std::int16_t), nullptr,
                    offset, seek);
  }

  void Settled() {
    rendered_.store(written_);
    if (pending_.empty()) silent_.store(wave_.Silent());
  }

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;

  // The loop's thread's, and other threads' under the loop's lock.
  std::vector<Change> pending_;  // asked for, not yet written
  bool timing_asked_ = false;
  std::deque<Mark> marks_;
  SquareWave wave_{kSampleRateHz};  // its state at written_
  std::int64_t written_ = 0;        // the stream's write index, in samples
  std::int64_t last_change_ = 0;    // a later change never goes before an earlier one
  std::int64_t lag_ = 0;            // how much later than asked the last changes went
  std::vector<std::int16_t> scratch_;

  std::atomic<bool> silent_{true};
  std::atomic<long long> rendered_{0};
};

}  // namespace

std::unique_ptr<SoundStream> OpenPulseStream() {
  auto stream = std::make_unique<PulseStream>();
  if (!stream->Open()) return nullptr;
  return stream;
}

}  // namespace console
