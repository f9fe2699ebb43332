#include "console/sdl/window_console.h"
