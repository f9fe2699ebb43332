// SPDX-License-Identifier: MIT
// The speaker on a PulseAudio server of the test's own, whose null sink is recorded through its
// monitor: what the server played, sample by sample. The tones last as long as the program
// asked, to the millisecond, whatever the size of the queue the server holds; a change of tone
// written over that queue keeps the wave whole (no half period cut short) and every tone starts
// and ends through its ramp.

#include <gtest/gtest.h>
#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "console/speaker/speaker.h"
#include "console/speaker/square_wave.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace console {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;

// `pulseaudio` with a null sink and a socket in `folder`, for as long as the object lives.
class PrivateSoundServer {
 public:
  explicit PrivateSoundServer(const fs::path& folder) : socket_(folder / "native") {
    fs::create_directories(folder / "runtime");
    const std::string home = "HOME=" + folder.string();
    const std::string runtime = "XDG_RUNTIME_DIR=" + (folder / "runtime").string();
    const std::string protocol =
        "module-native-protocol-unix socket=" + socket_.string() + " auth-anonymous=1";
    std::vector<std::string> args = {"pulseaudio",
                                     "-n",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--use-pid-file=no",
                                     "--disable-shm=yes",
                                     "--log-target=stderr",
                                     "--log-level=0",
                                     "-L",
                                     "module-null-sink",
                                     "-L",
                                     protocol};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings = {home, runtime, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& entry : env_strings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (::posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0) {
      pid_ = -1;
      return;
    }
    for (int i = 0; i < 100 && !fs::exists(socket_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~PrivateSoundServer() { Kill(); }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  bool Running() const { return pid_ > 0 && fs::exists(socket_); }
  std::string Address() const { return "unix:" + socket_.string(); }

 private:
  fs::path socket_;
  pid_t pid_ = -1;
};

// Everything the null sink plays, from the start until Stop.
class SinkRecorder {
 public:
  explicit SinkRecorder(const std::string& server) {
    const pa_sample_spec spec{PA_SAMPLE_S16NE, kRate, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = 480 * sizeof(std::int16_t);  // 10 ms: the sink then plays in small steps
    int error = 0;
    simple_ = pa_simple_new(server.c_str(), "speaker test", PA_STREAM_RECORD, "null.monitor",
                            "what the sink played", &spec, nullptr, &attr, &error);
    if (simple_ != nullptr) thread_ = std::thread([this] { Record(); });
  }
  ~SinkRecorder() {
    Stop();
    if (simple_ != nullptr) pa_simple_free(simple_);
  }
  SinkRecorder(const SinkRecorder&) = delete;
  SinkRecorder& operator=(const SinkRecorder&) = delete;

  bool Recording() const { return simple_ != nullptr; }
  // Whether the sink has played in small steps for a while within `timeout`: a null sink that
  // was idle first plays out a block of two seconds.
  bool WaitUntilSteady(std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    for (;;) {
      const auto last = last_block_at_.load();
      if (blocks_.load() > 20 && Clock::now() - last < std::chrono::milliseconds(30)) return true;
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  const std::vector<std::int16_t>& Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    return samples_;
  }

 private:
  void Record() {
    std::vector<std::int16_t> block(480);
    while (!stop_.load()) {
      int error = 0;
      if (pa_simple_read(simple_, block.data(), block.size() * sizeof(std::int16_t), &error) < 0) {
        return;
      }
      samples_.insert(samples_.end(), block.begin(), block.end());
      ++blocks_;
      last_block_at_.store(Clock::now());
    }
  }

  pa_simple* simple_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::int16_t> samples_;
  std::atomic<int> blocks_{0};
  std::atomic<Clock::time_point> last_block_at_{Clock::time_point()};
};

struct Stretch {
  std::size_t first;
  std::size_t end;  // one past the last
};

// The stretches of sound: no sounding wave passes through zero.
std::vector<Stretch> Tones(const std::vector<std::int16_t>& samples) {
  std::vector<Stretch> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    if (runs.empty() || runs.back().end != i) runs.push_back({i, i});
    runs.back().end = i + 1;
  }
  return runs;
}

// Lengths of the half periods inside [first, end), without the partial ones at either end.
std::vector<int> HalfPeriods(const std::vector<std::int16_t>& samples, const Stretch& run) {
  std::vector<int> lengths;
  int length = 0;
  for (std::size_t i = run.first + 1; i < run.end; ++i) {
    ++length;
    if ((samples[i] > 0) != (samples[i - 1] > 0)) {
      lengths.push_back(length);
      length = 0;
    }
  }
  if (!lengths.empty()) lengths.erase(lengths.begin());
  return lengths;
}

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double Samples(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count() * kRate;
}

// A call that asked for a change asked for it somewhere between its start and its return: the
// first tone after a rest, for one, starts once the stream has opened again.
struct Asked {
  Clock::time_point from;
  Clock::time_point to;
};

template <typename Call>
Asked During(Call call) {
  const auto from = Clock::now();
  call();
  return {from, Clock::now()};
}

constexpr double kWithin = 2.0 * kRate / 1000;

// That `samples` is the time from `earlier` to `later` (plus `extra`), within 2 ms.
void ExpectTimeBetween(double samples, const Asked& earlier, const Asked& later, double extra,
                       const char* what) {
  EXPECT_GE(samples, Samples(earlier.to, later.from) + extra - kWithin) << what;
  EXPECT_LE(samples, Samples(earlier.from, later.to) + extra + kWithin) << what;
}

TEST(SpeakerPulse, TonesLastAsLongAsAskedAndKeepTheirWaveWhole) {
  const test_support::TemporaryFolder temp("pulse");
  const PrivateSoundServer server(temp.path());
  if (!server.Running()) GTEST_SKIP() << "no pulseaudio to start";
  SinkRecorder recorder(server.Address());
  ASSERT_TRUE(recorder.Recording());
  ASSERT_TRUE(recorder.WaitUntilSteady(std::chrono::seconds(5)));
  ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  ::setenv("PULSE_SERVER", server.Address().c_str(), 1);

  // Given a speaker that rested after its start (the first tone opens the stream again), when
  // the program plays a beep, a pause, and a tone that changes its pitch on the way:
  std::vector<Asked> asked;
  {
    Speaker speaker;
    ASSERT_TRUE(speaker.HasDevice());
    speaker.Rest();
    Sleep(300);
    asked.push_back(During([&] { speaker.On(440); }));
    Sleep(100);
    asked.push_back(During([&] { speaker.Off(); }));
    Sleep(250);
    asked.push_back(During([&] { speaker.On(200); }));
    Sleep(400);
    asked.push_back(During([&] { speaker.On(400); }));
    Sleep(150);
    asked.push_back(During([&] { speaker.Off(); }));
    Sleep(300);
  }
  ::unsetenv("PULSE_SERVER");
  const std::vector<std::int16_t>& samples = recorder.Stop();

  // Then the server played two tones, each as long as asked and as far apart, within 2 ms.
  const std::vector<Stretch> tones = Tones(samples);
  ASSERT_EQ(tones.size(), 2u);
  constexpr double kRamp = kRate / 1000.0;  // the fade after the stop
  ExpectTimeBetween(static_cast<double>(tones[0].end - tones[0].first), asked[0], asked[1], kRamp,
                    "the beep");
  ExpectTimeBetween(static_cast<double>(tones[1].first - tones[0].first), asked[0], asked[2], 0,
                    "from the beep to the tone");
  ExpectTimeBetween(static_cast<double>(tones[1].end - tones[1].first), asked[2], asked[4], kRamp,
                    "the tone");

  // Each starts and ends through its ramp, not with a jump.
  for (const Stretch& tone : tones) {
    EXPECT_LT(std::abs(samples[tone.first]), SquareWave::kAmplitude / 10);
    EXPECT_LT(std::abs(samples[tone.end - 1]), SquareWave::kAmplitude / 10);
  }

  // Every half period is whole: 440 Hz (54 or 55 samples), then 200 Hz (120) until the change,
  // which comes where a period ends, then 400 Hz (60).
  for (const int length : HalfPeriods(samples, tones[0])) {
    EXPECT_TRUE(length == 54 || length == 55) << length;
  }
  const std::vector<int> second = HalfPeriods(samples, tones[1]);
  std::size_t change = 0;
  while (change < second.size() && std::abs(second[change] - 120) <= 1) ++change;
  ASSERT_LT(change, second.size());
  for (std::size_t i = change; i < second.size(); ++i) {
    EXPECT_NEAR(second[i], 60, 1) << "half period " << i;
  }
  const double changed_after = 120.0 * static_cast<double>(change + 1);  // the first is left out
  EXPECT_NEAR(changed_after, Samples(asked[2].from, asked[3].from), kWithin + 2 * 120);
}

// A sound server that goes away is silence from then on, and nothing waits for it for long.
TEST(SpeakerPulse, AServerThatGoesAwayMidToneLeavesTheProgramGoing) {
  const test_support::TemporaryFolder temp("pulse_gone");
  PrivateSoundServer server(temp.path());
  if (!server.Running()) GTEST_SKIP() << "no pulseaudio to start";
  ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  ::setenv("PULSE_SERVER", server.Address().c_str(), 1);
  const auto began = Clock::now();
  {
    Speaker speaker;
    ASSERT_TRUE(speaker.HasDevice());
    speaker.On(440);
    Sleep(100);
    server.Kill();
    Sleep(50);
    speaker.On(200);  // the stream that broke takes the change and drops it
    speaker.Off();
    speaker.Rest();
    Sleep(100);
    speaker.On(440);  // no server to open a stream on now
    speaker.Off();
  }
  ::unsetenv("PULSE_SERVER");
  EXPECT_LT(Clock::now() - began, std::chrono::seconds(4));
}

}  // namespace
}  // namespace console
