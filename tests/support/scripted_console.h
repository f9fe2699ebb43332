// SPDX-License-Identifier: MIT
#pragma once
// A console for tests: keys come from a queue, drawing goes into a Surface, the text screen is
// an 80 x 25 grid, sounds, pauses and date changes are logged against a virtual clock (a pause
// takes no real time), and the printer port is a byte buffer that can be made to fail. When the
// key queue runs out, ReadKey throws QuitRequested, like a closed window.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/picture/surface_console.h"

namespace console {

struct ConsoleEvent {
  enum class Kind { kSoundOn, kSoundOff, kPause, kSetSystemDate, kReadKey, kNotice };
  Kind kind;
  std::int64_t time_ms;  // virtual time when it happened
  // Frequency (Hz), pause (ms), key byte; for a date: yyyymmdd; for a notice: its index in
  // Notices().
  int value;
  friend bool operator==(const ConsoleEvent&, const ConsoleEvent&) = default;
};

// A sound heard: frequency and how long it lasted in virtual time.
struct Tone {
  int frequency_hz;
  std::int64_t duration_ms;
  friend bool operator==(const Tone&, const Tone&) = default;
};

// A notice box the program showed, and how many keys it had read by then.
struct ShownNotice {
  std::string title;
  std::string text;
  std::size_t keys_read = 0;
};

class ScriptedConsole final : public SurfaceConsole {
 public:
  // The clock starts on `date` at `time_of_day_ms` after midnight (local time).
  explicit ScriptedConsole(SystemDate date = {1990, 1, 1, 1},
                           std::int64_t time_of_day_ms = 12LL * 3600 * 1000);

  // --- input ---
  void QueueKeys(std::string_view bytes);  // plain bytes, one key each
  void QueueKey(std::uint8_t byte);
  void QueueExtended(std::uint8_t scan_code);  // keys::kExtended, then the scan code
  std::size_t KeysLeft() const;
  std::size_t KeysRead() const;
  // Runs before each ReadKey takes a key (with the number of keys read so far); lets a test
  // look at the screen or change the clock at a chosen point.
  void SetBeforeReadKey(std::function<void(std::size_t keys_read)> hook);
  // A wait for the key after those queued so far, as when the user stops typing: `happening`
  // runs (another program changes the diary's folder), then, as the real consoles' wait does,
  // the work given to WakeOnReadable runs while its descriptor is readable. Only waits run it:
  // keys queued are keys typed ahead, which a real ReadKey gives without waiting.
  void QueueWait(std::function<void()> happening = {});
  // How often the wake work ran.
  int WakeWorkRuns() const;

  // --- clock ---
  std::int64_t NowMs() const;         // virtual time since the console was made
  void AdvanceTime(std::int64_t ms);  // the clock runs on (midnight advances the date)
  // Runs when a pause begins: the pause is already logged (Events().back() holds its length)
  // and the clock has not moved on yet, so a test can copy the screen as it stood while the
  // program waited.
  void SetBeforePause(std::function<void()> hook);

  // --- what happened ---
  const std::vector<ConsoleEvent>& Events() const;
  std::vector<Tone> Tones() const;  // every SoundOn..SoundOff, in order
  // The framebuffer as it was when the key queue ran out (before the exit path drew anything).
  const std::optional<Surface>& ScreenAtQuit() const;
  bool GraphicsOpen() const;

  // --- text screen ---
  std::string TextRow(int row) const;  // 80 characters of row 1..25
  int TextColourAt(int column, int row) const;
  int TextCursorColumn() const;
  int TextCursorRow() const;

  // --- notices ---
  // Every ShowNotice, in order; each is closed at once, taking no key and no time.
  const std::vector<ShownNotice>& Notices() const;

  // --- printer port ---
  const std::string& PrinterBytes() const;
  void FailPrinterOpen(basics::IoResult result);
  // The write that would carry byte number `byte_index` (0-based) of the stream fails; the
  // bytes before it in that write are not sent either. With `after_ms` it fails only after
  // that much virtual time, as a printer that stopped taking bytes does.
  void FailPrinterWriteAt(std::size_t byte_index, basics::IoResult result,
                          std::int64_t after_ms = 0);
  // A quit request arrives while the write that would carry byte `byte_index` waits for a slow
  // printer: the write sends nothing and throws QuitRequested.
  void QuitDuringPrinterWriteAt(std::size_t byte_index);
  void FailPrinterClose(basics::IoResult result);
  bool PrinterOpen() const;
  // Every job that ended in full (EndPrintJob), as the print command would have got it.
  const std::vector<std::string>& PrintJobsEnded() const;
  // EndPrintJob takes `after_ms` of virtual time, then yields `result`, from now on.
  void FailPrintJobEnd(basics::IoResult result, std::int64_t after_ms = 0);

  // --- TextConsole ---
  std::uint8_t ReadKey() override;
  void SoundOn(int frequency_hz) override;
  void SoundOff() override;
  void Pause(int duration_ms) override;
  void ClearText() override;
  void MoveTextCursor(int column, int row) override;
  void WriteText(std::string_view bytes) override;
  void WriteLineEnd() override;
  void SetTextColor(int colour) override;

  // --- DiaryConsole (graphics come from SurfaceConsole) ---
  void SetBreakChecking(bool enabled) override;
  bool BreakChecking() const;
  SystemDate GetSystemDate() override;
  void SetSystemDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) override;
  basics::IoResult OpenPrinter() override;
  basics::IoResult WritePrinter(std::string_view bytes) override;
  basics::IoResult ClosePrinter() override;
  void BeginPrintJob() override;
  basics::IoResult EndPrintJob() override;
  void WakeOnReadable(int fd, std::function<void()> work) override;
  void ShowNotice(std::string_view title, std::string_view text) override;

 protected:
  void OnOpenGraphics() override;
  void OnCloseGraphics() override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Reads back the bitmap-font text of `length` cells starting at (x, y) drawn in `colour`: each
// 8 x 8 cell is matched against the font's glyphs (pixels of `colour` set, all others not). A
// cell without any pixel of that colour reads as a blank; a cell that matches no glyph reads as
// the byte 0.
std::string BitmapTextAt(const Surface& surface, int x, int y, int colour, int length);

// Writes the surface as a PNG (its 640 x 200 pixels in the shown palette). For failing tests.
bool WritePng(const Surface& surface, const std::string& path);

}  // namespace console
