// SPDX-License-Identifier: MIT
#pragma once

namespace console {

// Thrown by a waiting operation (ReadKey, Pause, EndPrintJob, a printer write that waits) when
// the user or the operating system asks the program to end: window closed, SIGTERM, SIGHUP,
// SIGINT, or the end of scripted input. The one exception that crosses module borders; programs
// catch it at the top and run their exit path.
struct QuitRequested {};

}  // namespace console
