// SPDX-License-Identifier: MIT
#include "tests/support/scripted_console.h"

#include <poll.h>

#include <array>
#include <chrono>
#include <deque>
#include <utility>

#include "console/keys.h"
#include "console/offset_clock.h"
#include "console/picture/bitmap_font.h"
#include "console/picture/png_writer.h"
#include "console/text_grid.h"

namespace console {
namespace {

// Plays a console without a window for tests: keys come from a queue, time moves only when told
// to, and output is recorded. All of it lives in one State, which the methods share. ReadKey
// drives the script: it runs the hook and the waits that are due, then hands out a key or throws
// QuitRequested when none is left. Keys, sounds, pauses, notices and date changes are logged with
// the virtual time, and Tones works out its list from that log. The functions at the end read a
// Surface and need no State.
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

// Does not reject a day past the month's end: chrono carries it over, so 30 February becomes a day
// in March.
std::chrono::sys_days DaysOf(int year, int month, int day) {
  return std::chrono::sys_days{std::chrono::year{year} /
                               std::chrono::month{static_cast<unsigned>(month)} /
                               std::chrono::day{static_cast<unsigned>(day)}};
}

// Whole days, rounding towards minus infinity, so times before the start count as earlier days.
std::int64_t FloorDays(std::int64_t ms) {
  // Division alone rounds towards zero and would put -1 ms on day 0. Here -1 becomes -86400000
  // before the division, which gives day -1.
  return (ms >= 0 ? ms : ms - (kDayMs - 1)) / kDayMs;
}

// The timeout of 0 makes poll answer at once, so a test never blocks here. A hang-up or error
// without POLLIN doesn't count as readable.
bool Readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return fd >= 0 && ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

}  // namespace

// The date member's lambda holds this State's address, so a State must stay where make_shared
// built it and not be copied or moved.
struct ScriptedConsole::State {
  std::deque<std::uint8_t> keys;
  std::size_t keys_read = 0;
  struct Wait {
    std::size_t before_key;  // keys read when it comes
    std::function<void()> happening;
  };
  // In rising order of before_key, because keys_read plus the keys still queued never falls;
  // looking at the front is therefore enough.
  std::deque<Wait> waits;
  int wake_fd = -1;
  std::function<void()> wake_work;
  int wake_runs = 0;
  std::function<void(std::size_t)> before_read_key;
  std::function<void()> before_pause;

  std::chrono::sys_days start_day;
  std::int64_t start_time_of_day_ms = 0;
  // Milliseconds since the start, not since midnight. It never goes back, as the methods that move
  // it ignore amounts below 1.
  std::int64_t now_ms = 0;
  // The date as set: the virtual clock's day plus the offset SetSystemDate leaves.
  OffsetClock date{[this] { return std::chrono::year_month_day{ClockDay()}; }};

  std::vector<ConsoleEvent> events;
  std::vector<ShownNotice> notices;
  std::optional<Surface> screen_at_quit;
  bool graphics_open = false;
  bool break_checking = true;

  TextGrid text;

  // Keeps growing across opens and closes, so byte indexes for failures count from the first byte
  // the console ever took.
  std::string printer_bytes;
  bool printer_open = false;
  std::optional<basics::IoResult> fail_open;
  struct WriteFailure {
    std::size_t byte_index;
    basics::IoResult result;
    std::int64_t after_ms;
  };
  std::optional<WriteFailure> fail_write_at;
  std::optional<std::size_t> quit_write_at;
  std::optional<basics::IoResult> fail_close;
  std::optional<std::size_t> job_start;  // where the job in progress begins in printer_bytes
  std::vector<std::string> jobs_ended;
  basics::IoResult job_end_result = basics::IoResult::kOk;
  std::int64_t job_end_ms = 0;

  // Stamps the event with the time before the call moves it, so callers log first.
  void Log(ConsoleEvent::Kind kind, int value) { events.push_back({kind, now_ms, value}); }

  // The date without the offset: the start day plus the midnights passed since.
  std::chrono::sys_days ClockDay() const {
    // A start at 23:59 is 86340000 ms; two minutes later the sum is 86460000, which makes one
    // whole day and so the next date.
    return start_day + std::chrono::days{FloorDays(start_time_of_day_ms + now_ms)};
  }
};

ScriptedConsole::ScriptedConsole(SystemDate date, std::int64_t time_of_day_ms)
    : state_(std::make_shared<State>()) {
  state_->start_day = DaysOf(date.year, date.month, date.day);
  state_->start_time_of_day_ms = time_of_day_ms;
}

// --- input ---

void ScriptedConsole::QueueKeys(std::string_view bytes) {
  // The cast keeps bytes from 128 up as they are where char is signed.
  for (char c : bytes) state_->keys.push_back(static_cast<std::uint8_t>(c));
}
void ScriptedConsole::QueueKey(std::uint8_t byte) {
  state_->keys.push_back(byte);
}
// Takes two ReadKey calls and counts as two in KeysLeft and KeysRead.
void ScriptedConsole::QueueExtended(std::uint8_t scan_code) {
  state_->keys.push_back(keys::kExtended);
  state_->keys.push_back(scan_code);
}
std::size_t ScriptedConsole::KeysLeft() const {
  return state_->keys.size();
}
std::size_t ScriptedConsole::KeysRead() const {
  return state_->keys_read;
}
void ScriptedConsole::SetBeforeReadKey(std::function<void(std::size_t keys_read)> hook) {
  state_->before_read_key = std::move(hook);
}

// With 2 keys read and 3 queued the wait gets before_key 5: it comes in the ReadKey call after the
// fifth key was handed out, ahead of any key queued later.
void ScriptedConsole::QueueWait(std::function<void()> happening) {
  state_->waits.push_back({state_->keys_read + state_->keys.size(), std::move(happening)});
}
int ScriptedConsole::WakeWorkRuns() const {
  return state_->wake_runs;
}

void ScriptedConsole::WakeOnReadable(int fd, std::function<void()> work) {
  state_->wake_fd = fd;
  // A negative descriptor also drops the work, so nothing stays registered.
  state_->wake_work = fd >= 0 ? std::move(work) : std::function<void()>();
}

// The order matters: the hook and the waits may queue keys, so the queue is tested for being empty
// only after them. Wake work runs only as part of a wait, not on every read.
std::uint8_t ScriptedConsole::ReadKey() {
  State& s = *state_;
  if (s.before_read_key) s.before_read_key(s.keys_read);
  while (!s.waits.empty() && s.waits.front().before_key <= s.keys_read) {
    // Taken off the queue before it runs, so it may queue another wait itself. If no keys are
    // left, that one is due at once and runs in this same loop.
    const auto happening = std::move(s.waits.front().happening);
    s.waits.pop_front();
    if (happening) happening();
    // A work that leaves its descriptor readable would keep a real wait busy: a bounded number
    // of runs shows it in WakeWorkRuns.
    for (int run = 0; run < 100 && s.wake_work && Readable(s.wake_fd); ++run) {
      ++s.wake_runs;
      auto work = s.wake_work;  // it may replace itself
      work();
    }
  }
  if (s.keys.empty()) {
    // Like a closed window: the program is asked to end. The screen is kept as the user last
    // saw it, before the exit path draws anything.
    if (!s.screen_at_quit) s.screen_at_quit = surface();
    throw QuitRequested{};
  }
  const std::uint8_t key = s.keys.front();
  s.keys.pop_front();
  ++s.keys_read;
  s.Log(ConsoleEvent::Kind::kReadKey, key);
  return key;
}

// --- clock ---

std::int64_t ScriptedConsole::NowMs() const {
  return state_->now_ms;
}
void ScriptedConsole::AdvanceTime(std::int64_t ms) {
  if (ms > 0) state_->now_ms += ms;
}
void ScriptedConsole::SetBeforePause(std::function<void()> hook) {
  state_->before_pause = std::move(hook);
}

SystemDate ScriptedConsole::GetSystemDate() {
  return state_->date.Get();
}

void ScriptedConsole::SetSystemDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  // Packs the date into one number, 4 March 1990 as 19900304, and logs it as it was asked for.
  state_->Log(ConsoleEvent::Kind::kSetSystemDate, year * 10000 + month * 100 + day);
  state_->date.Set(year, month, day);
}

// --- speaker and pauses ---

void ScriptedConsole::SoundOn(int frequency_hz) {
  state_->Log(ConsoleEvent::Kind::kSoundOn, frequency_hz);
}
void ScriptedConsole::SoundOff() {
  state_->Log(ConsoleEvent::Kind::kSoundOff, 0);
}
// Nothing really waits. The event and the hook come before the time moves, so both see the moment
// the pause begins, and a pause of 0 or less is still logged.
void ScriptedConsole::Pause(int duration_ms) {
  State& s = *state_;
  s.Log(ConsoleEvent::Kind::kPause, duration_ms);
  if (s.before_pause) s.before_pause();
  if (duration_ms > 0) s.now_ms += duration_ms;
}

// --- notices ---

void ScriptedConsole::ShowNotice(std::string_view title, std::string_view text) {
  State& s = *state_;
  // The event's value is the notice's index in Notices(), so it has to be logged before the notice
  // is added.
  s.Log(ConsoleEvent::Kind::kNotice, static_cast<int>(s.notices.size()));
  s.notices.push_back({std::string(title), std::string(text), s.keys_read});
}

const std::vector<ShownNotice>& ScriptedConsole::Notices() const {
  return state_->notices;
}

const std::vector<ConsoleEvent>& ScriptedConsole::Events() const {
  return state_->events;
}

// Pairs each start with the next start or stop. 440 Hz at 0 ms, 880 Hz at 100 ms and off at 150 ms
// give 440 for 100 ms and 880 for 50 ms. Switching off while nothing sounds adds no tone.
std::vector<Tone> ScriptedConsole::Tones() const {
  std::vector<Tone> tones;
  const ConsoleEvent* sounding = nullptr;
  for (const ConsoleEvent& e : state_->events) {
    if (e.kind == ConsoleEvent::Kind::kSoundOn) {
      // A new frequency ends the tone before it.
      if (sounding) tones.push_back({sounding->value, e.time_ms - sounding->time_ms});
      sounding = &e;
    } else if (e.kind == ConsoleEvent::Kind::kSoundOff && sounding) {
      tones.push_back({sounding->value, e.time_ms - sounding->time_ms});
      sounding = nullptr;
    }
  }
  // A tone never switched off still sounds: it is listed with its length so far.
  if (sounding) tones.push_back({sounding->value, state_->now_ms - sounding->time_ms});
  return tones;
}

const std::optional<Surface>& ScriptedConsole::ScreenAtQuit() const {
  return state_->screen_at_quit;
}
bool ScriptedConsole::GraphicsOpen() const {
  return state_->graphics_open;
}
void ScriptedConsole::OnOpenGraphics() {
  state_->graphics_open = true;
}
void ScriptedConsole::OnCloseGraphics() {
  state_->graphics_open = false;
}

// --- text screen ---

std::string ScriptedConsole::TextRow(int row) const {
  // Rows and columns count from 1. The result has one raw byte per column, and a row outside the
  // screen gives an empty string.
  if (row < 1 || row > TextGrid::kRows) return {};
  std::string out;
  for (int column = 1; column <= TextGrid::kColumns; ++column)
    out += static_cast<char>(state_->text.At(column, row).byte);
  return out;
}

int ScriptedConsole::TextColourAt(int column, int row) const {
  // -1 tells a place outside the screen from a colour.
  if (column < 1 || column > TextGrid::kColumns || row < 1 || row > TextGrid::kRows) return -1;
  return state_->text.At(column, row).colour;
}

int ScriptedConsole::TextCursorColumn() const {
  return state_->text.CursorColumn();
}
int ScriptedConsole::TextCursorRow() const {
  return state_->text.CursorRow();
}

void ScriptedConsole::ClearText() {
  state_->text.Clear();
}

void ScriptedConsole::MoveTextCursor(int column, int row) {
  state_->text.MoveCursor(column, row);
}

void ScriptedConsole::WriteText(std::string_view bytes) {
  state_->text.Write(bytes);
}

void ScriptedConsole::WriteLineEnd() {
  state_->text.LineEnd();
}
void ScriptedConsole::SetTextColor(int colour) {
  state_->text.SetColour(colour);
}

// --- break checking ---

void ScriptedConsole::SetBreakChecking(bool enabled) {
  state_->break_checking = enabled;
}
bool ScriptedConsole::BreakChecking() const {
  return state_->break_checking;
}

// --- printer port ---

const std::string& ScriptedConsole::PrinterBytes() const {
  return state_->printer_bytes;
}
void ScriptedConsole::FailPrinterOpen(basics::IoResult result) {
  state_->fail_open = result;
}
void ScriptedConsole::FailPrinterWriteAt(std::size_t byte_index, basics::IoResult result,
                                         std::int64_t after_ms) {
  state_->fail_write_at = State::WriteFailure{byte_index, result, after_ms};
}
void ScriptedConsole::QuitDuringPrinterWriteAt(std::size_t byte_index) {
  state_->quit_write_at = byte_index;
}
void ScriptedConsole::FailPrinterClose(basics::IoResult result) {
  state_->fail_close = result;
}
bool ScriptedConsole::PrinterOpen() const {
  return state_->printer_open;
}

basics::IoResult ScriptedConsole::OpenPrinter() {
  State& s = *state_;
  // The failure stays for later opens too, until it is set to kOk.
  if (s.fail_open && *s.fail_open != basics::IoResult::kOk) return *s.fail_open;
  s.printer_open = true;
  return basics::IoResult::kOk;
}

basics::IoResult ScriptedConsole::WritePrinter(std::string_view bytes) {
  State& s = *state_;
  if (!s.printer_open) return basics::IoResult::kFileNotOpen;
  // Nothing sent so far reaches the byte named, so a failure stays until a write would carry it.
  const std::size_t first = s.printer_bytes.size();
  // After 10 accepted bytes, a write of 5 carries bytes 10 to 14: an index of 12 hits it, 15 waits
  // for a later write, and an empty write carries nothing.
  const auto carries = [&](std::size_t byte) {
    return byte >= first && byte < first + bytes.size();
  };
  if (s.quit_write_at && carries(*s.quit_write_at)) {
    // Cleared before the throw, so that printing the same bytes again gets through. The write
    // failure below stays set and hits every retry.
    s.quit_write_at.reset();
    throw QuitRequested{};
  }
  if (s.fail_write_at && s.fail_write_at->result != basics::IoResult::kOk &&
      carries(s.fail_write_at->byte_index)) {
    // The virtual time moves first, as if the port had kept the caller waiting before it failed.
    // None of the write's bytes are kept, not even those ahead of the failing one.
    AdvanceTime(s.fail_write_at->after_ms);
    return s.fail_write_at->result;
  }
  s.printer_bytes.append(bytes);
  return basics::IoResult::kOk;
}

const std::vector<std::string>& ScriptedConsole::PrintJobsEnded() const {
  return state_->jobs_ended;
}
void ScriptedConsole::FailPrintJobEnd(basics::IoResult result, std::int64_t after_ms) {
  state_->job_end_result = result;
  state_->job_end_ms = after_ms;
}

void ScriptedConsole::BeginPrintJob() {
  // Only marks a position in the bytes; beginning again before the end moves the mark, and the
  // earlier job is not listed.
  state_->job_start = state_->printer_bytes.size();
}

basics::IoResult ScriptedConsole::EndPrintJob() {
  State& s = *state_;
  if (!s.job_start) return basics::IoResult::kOk;  // no job begun: nothing to hand on
  // The job is listed even when job_end_result is a failure, so a test can see what was handed on.
  // The port need not be open for this.
  s.jobs_ended.push_back(s.printer_bytes.substr(*s.job_start));
  s.job_start.reset();
  AdvanceTime(s.job_end_ms);
  return s.job_end_result;
}

basics::IoResult ScriptedConsole::ClosePrinter() {
  State& s = *state_;
  if (!s.printer_open) return basics::IoResult::kFileNotOpen;
  // The port counts as closed even when the close reports a failure, so a second close gives
  // kFileNotOpen.
  s.printer_open = false;
  if (s.fail_close && *s.fail_close != basics::IoResult::kOk) return *s.fail_close;
  return basics::IoResult::kOk;
}

// --- reading the screen back ---

namespace {

// The order in which glyphs that look alike are preferred: printable ASCII first.
const std::array<std::uint8_t, 255>& GlyphSearchOrder() {
  // Holds 95 + 128 + 31 + 1 = 255 bytes. Byte 0 is left out because BitmapTextAt uses it for a
  // cell that matches no glyph.
  static const std::array<std::uint8_t, 255> order = [] {
    std::array<std::uint8_t, 255> bytes{};
    std::size_t n = 0;
    for (int b = 32; b < 127; ++b) bytes[n++] = static_cast<std::uint8_t>(b);
    // An int counter is needed, since an 8-bit one would wrap before reaching 256 and never end
    // the loop.
    for (int b = 128; b < 256; ++b) bytes[n++] = static_cast<std::uint8_t>(b);
    for (int b = 1; b < 32; ++b) bytes[n++] = static_cast<std::uint8_t>(b);
    bytes[n++] = 127;
    return bytes;
  }();
  return order;
}

}  // namespace

std::string BitmapTextAt(const Surface& surface, int x, int y, int colour, int length) {
  std::string text;
  for (int cell = 0; cell < length; ++cell) {
    const int left = x + cell * kBitmapCellSize;
    std::array<std::uint8_t, 8> rows{};
    bool any = false;
    for (int row = 0; row < kBitmapCellSize; ++row) {
      for (int column = 0; column < kBitmapCellSize; ++column) {
        // Only this colour counts; pixels of any other colour are taken as background, so text
        // over a coloured area can still be read.
        if (surface.Pixel(left + column, y + row) == (colour & 0x0F)) {
          // The leftmost pixel is the highest bit: column 0 sets 0x80 and column 7 sets 0x01. The
          // rows are compared whole with BitmapGlyph, so they must use its layout.
          rows[static_cast<std::size_t>(row)] |= static_cast<std::uint8_t>(0x80u >> column);
          any = true;
        }
      }
    }
    // Answered without a search, so any glyph without pixels reads as a space.
    if (!any) {
      text += ' ';
      continue;
    }
    char found = 0;
    for (std::uint8_t byte : GlyphSearchOrder()) {
      // Needs an exact match of all 8 rows; one stray pixel of the colour makes the cell read as
      // byte 0.
      if (BitmapGlyph(byte) == rows) {
        found = static_cast<char>(byte);
        break;
      }
    }
    text += found;
  }
  return text;
}

bool WritePng(const Surface& surface, const std::string& path) {
  std::vector<std::uint32_t> rgb;
  rgb.reserve(surface.Pixels().size());
  // Colours are looked up at the time of the call, so the image shows the palette the surface has
  // then.
  for (std::uint8_t index : surface.Pixels()) rgb.push_back(surface.Rgb(index));
  return WriteRgbPng(path, Surface::kWidth, Surface::kHeight, rgb);
}

}  // namespace console
