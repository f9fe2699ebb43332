// SPDX-License-Identifier: MIT
#pragma once
// The machine as both programs see it: keyboard, speaker, pauses, text screen (TextConsole, all
// that zefra uses) and, for the diary, the 640 x 200 graphics surface, the system date and the
// printer port (DiaryConsole). No library type crosses this boundary. Implementations: the
// terminal and the SDL window for the real programs, ScriptedConsole for tests.

#include <cstdint>
#include <string_view>

#include "basics/io_result.h"

namespace console {

// Thrown by a waiting operation (ReadKey, Pause) when the user or the operating system asks the
// program to end: window closed, SIGTERM, SIGHUP, SIGINT, or the end of scripted input. The one
// exception that crosses module borders; programs catch it at the top and run their exit path.
struct QuitRequested {};

struct SystemDate {
  std::uint16_t year = 0;
  std::uint16_t month = 0;    // 1..12
  std::uint16_t day = 0;      // 1..31
  std::uint16_t weekday = 0;  // 0 = Sunday
  friend bool operator==(const SystemDate&, const SystemDate&) = default;
};

// Text screen colours that zefra uses.
inline constexpr int kTextBlack = 0;
inline constexpr int kTextCyan = 3;
inline constexpr int kTextLightGrey = 7;

class TextConsole {
 public:
  virtual ~TextConsole() = default;

  // Waits for a key and returns one byte. An extended key (function, cursor and editing keys,
  // Alt and Ctrl combinations) returns 0, and its BIOS scan code on the next call. Keys typed
  // ahead come in order. Throws QuitRequested.
  virtual std::uint8_t ReadKey() = 0;

  virtual void SoundOn(int frequency_hz) = 0;
  virtual void SoundOff() = 0;
  // Returns after `duration_ms`; virtual time in tests. Throws QuitRequested.
  virtual void Pause(int duration_ms) = 0;

  // The 80 x 25 text screen: blank, cursor at column 1, row 1.
  virtual void ClearText() = 0;
  // 1-based; a position outside the screen, such as (0, 0), leaves the cursor where it is.
  virtual void MoveTextCursor(int column, int row) = 0;
  // Code page 437 bytes from the cursor in the current text colour.
  virtual void WriteText(std::string_view bytes) = 0;
  // Moves the cursor to column 1 of the next row.
  virtual void WriteLineEnd() = 0;
  virtual void SetTextColor(int colour) = 0;
};

enum class Font : std::uint8_t { kBitmap, kTriplex, kSmall };
enum class TextDirection : std::uint8_t { kHorizontal, kVertical };
enum class LineStyle : std::uint8_t { kNormal, kThick };
enum class FillPattern : std::uint8_t { kSolid };

// Colour indices of the standard 16-colour palette that the diary uses.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kRed = 4;
inline constexpr int kLightGreen = 10;
inline constexpr int kYellow = 14;

class DiaryConsole : public TextConsole {
 public:
  // Graphics surface: 640 x 200 pixels, origin top left, y downwards.
  virtual void OpenGraphics() = 0;
  virtual void CloseGraphics() = 0;
  virtual void ClearScreen() = 0;              // every pixel index 0, drawing position (0, 0)
  virtual void SetBackground(int colour) = 0;  // index 0 shows `colour`, already drawn pixels too
  virtual void SetColor(int colour) = 0;
  virtual void SetLineStyle(LineStyle style) = 0;
  virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;  // both end points included
  virtual void DrawRectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void SetFill(FillPattern pattern, int colour) = 0;
  virtual void FillBar(int x1, int y1, int x2, int y2) = 0;  // inclusive, no outline
  virtual void SetTextStyle(Font font, TextDirection direction, int size) = 0;
  // Top-left corner of the first cell at (x, y); only the glyphs' own pixels are set.
  virtual void DrawText(int x, int y, std::string_view bytes) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual int CurrentX() const = 0;
  virtual int CurrentY() const = 0;

  // Ctrl+Break: on, it ends the program; off, it reaches ReadKey as the byte 3.
  virtual void SetBreakChecking(bool enabled) = 0;

  virtual SystemDate GetSystemDate() = 0;
  // The date reads as set from then on; the time of day runs on. Result not tested.
  virtual void SetSystemDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) = 0;

  // The printer port "LPT1". Every write reaches the device before it returns.
  virtual basics::IoResult OpenPrinter() = 0;
  virtual basics::IoResult WritePrinter(std::string_view bytes) = 0;
  virtual basics::IoResult ClosePrinter() = 0;
  // A print job (one day print or month print) begins: the writes from here on belong to it.
  virtual void BeginPrintJob() = 0;
  // The job reached the port in full. The console may also hand it on (to the print command
  // of the configuration); IoResult::kOk when that worked or there is nothing to do. Waits at most
  // 10 s; throws QuitRequested.
  virtual basics::IoResult EndPrintJob() = 0;
};

}  // namespace console
