// SPDX-License-Identifier: MIT
#pragma once
// The machine as both programs see it, made of one small interface per part of the PC:
//   Keyboard, SpeakerAndPauses, TextScreen  -> TextConsole, all that zefra uses;
//   and beside them Graphics (640 x 200), BreakSwitch, SystemClock, PrinterChannel, KeyWait and
//   Notice                                  -> DiaryConsole, all that the diary uses.
// No library type crosses this boundary. Implementations: the terminal and the SDL window for
// the real programs, ScriptedConsole for tests. A new front end implements the same parts.

#include "console/graphics.h"
#include "console/key_wait.h"
#include "console/keyboard.h"
#include "console/notice.h"
#include "console/printer_channel.h"
#include "console/quit_requested.h"
#include "console/speaker_and_pauses.h"
#include "console/system_clock.h"
#include "console/text_screen.h"

namespace console {

// zefra's console: keys, tones and pauses, the text screen.
class TextConsole : public Keyboard, public SpeakerAndPauses, public TextScreen {};

// The diary's console: zefra's and the graphics surface, the break switch, the system date, the
// printer port, the folder's changes while it waits for a key and the box that tells the user
// what only the log would say.
class DiaryConsole : public TextConsole,
                     public Graphics,
                     public BreakSwitch,
                     public SystemClock,
                     public PrinterChannel,
                     public KeyWait,
                     public Notice {};

}  // namespace console
