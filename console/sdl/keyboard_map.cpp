#include "console/sdl/keyboard_map.h"
