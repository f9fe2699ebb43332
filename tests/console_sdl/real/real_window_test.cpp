// SPDX-License-Identifier: MIT
// The window console on a real X server (Xvfb in CI): the window opens at the first drawing
// operation, the picture read back from the X server is the surface in 4:3, letterboxed and
// sharp; keys sent through the X server arrive as BIOS bytes; quit requests end the waits. The
// picture is kept as artifacts/window.png for a person to look at.

// Google Test and this project's headers come before Xlib, whose macros (None, Bool, Status)
// would clash with them.
#include <gtest/gtest.h>

#include "console/keys.h"
#include "console/picture/picture_scaling.h"
#include "console/picture/png_writer.h"
#include "console/sdl/sdl_window_console.h"
#include "console/sdl/window_manager_check.h"
#include "console/sdl/window_presenter.h"
#include "console/sdl/x11_band_presenter.h"
#include "tests/support/temporary_folder.h"

// clang-format off
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
// clang-format on
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace console {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Picture {
  int w = 0;
  int h = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t At(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>(x)];
  }
};

Display* XDisplayOf(SDL_Window* window, ::Window* x_window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  *x_window = info.info.x11.window;
  return info.info.x11.display;
}

// What the X server shows in the window.
Picture Grab(SDL_Window* window) {
  ::Window x_window = 0;
  Display* display = XDisplayOf(window, &x_window);
  Picture picture;
  if (display == nullptr) return picture;
  XSync(display, False);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, x_window, &attributes);
  XImage* image = XGetImage(display, x_window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return picture;
  picture.w = attributes.width;
  picture.h = attributes.height;
  picture.rgb.reserve(static_cast<std::size_t>(picture.w) * static_cast<std::size_t>(picture.h));
  for (int y = 0; y < picture.h; ++y) {
    for (int x = 0; x < picture.w; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      auto channel = [pixel](unsigned long mask) {
        if (mask == 0) return 0u;
        unsigned long value = pixel & mask;
        while ((mask & 1) == 0) {
          mask >>= 1;
          value >>= 1;
        }
        return static_cast<unsigned>(value * 255 / mask);
      };
      picture.rgb.push_back((channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) |
                            channel(image->blue_mask));
    }
  }
  XDestroyImage(image);
  return picture;
}

void Xdotool(const std::string& arguments) {
  const std::string command = "xdotool " + arguments;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Puts the German letters on spare key codes, as a German layout has them: xdotool would
// otherwise bind them only for the moment of its key press, before the window has read it.
void MapGermanLetters(SDL_Window* window) {
  ::Window x_window = 0;
  Display* display = XDisplayOf(window, &x_window);
  ASSERT_NE(display, nullptr);
  int min_code = 0;
  int max_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code),
                                    max_code - min_code + 1, &per_code);
  std::vector<int> spare;
  for (int code = max_code; code >= min_code && spare.size() < 2; --code) {
    bool empty = true;
    for (int i = 0; i < per_code; ++i) {
      if (map[(code - min_code) * per_code + i] != NoSymbol) empty = false;
    }
    if (empty) spare.push_back(code);
  }
  XFree(map);
  ASSERT_EQ(spare.size(), 2u);
  KeySym adiaeresis[2] = {XK_adiaeresis, XK_Adiaeresis};
  KeySym ssharp[2] = {XK_ssharp, XK_ssharp};
  XChangeKeyboardMapping(display, spare[0], 2, adiaeresis, 1);
  XChangeKeyboardMapping(display, spare[1], 2, ssharp, 1);
  XSync(display, False);
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int da = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (da > tolerance || da < -tolerance) return false;
  }
  return true;
}

// The surface pixels whose centre in the window does not show their colour.
int MismatchedPixels(const Surface& surface, const Picture& picture, const PixelRect& place) {
  int mismatches = 0;
  for (int y = 0; y < Surface::kHeight; ++y) {
    for (int x = 0; x < Surface::kWidth; ++x) {
      const int wx = place.x + static_cast<int>((x + 0.5) * place.w / Surface::kWidth);
      const int wy = place.y + static_cast<int>((y + 0.5) * place.h / Surface::kHeight);
      if (!Near(picture.At(wx, wy), surface.Rgb(surface.Pixel(x, y)), 3)) ++mismatches;
    }
  }
  return mismatches;
}

// The window as it must look at `w` x `h`: black, with the surface in the letterbox scaled
// exactly as a screenshot of that size is.
Picture Expected(const Surface& surface, int w, int h) {
  Picture picture;
  picture.w = w;
  picture.h = h;
  picture.rgb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
  const PixelRect place = LetterboxRect(w, h);
  const auto scaled = SharpScale(surface, place.w, place.h);
  for (int y = 0; y < place.h; ++y) {
    for (int x = 0; x < place.w; ++x) {
      picture.rgb[static_cast<std::size_t>(place.y + y) * static_cast<std::size_t>(w) +
                  static_cast<std::size_t>(place.x + x)] =
          scaled[static_cast<std::size_t>(y) * static_cast<std::size_t>(place.w) +
                 static_cast<std::size_t>(x)];
    }
  }
  return picture;
}

// How many pixels of the window differ from what it must show; the first one is reported.
int DifferingPixels(const Picture& shown, const Picture& expected) {
  if (shown.w != expected.w || shown.h != expected.h) {
    ADD_FAILURE() << "window " << shown.w << "x" << shown.h << ", expected " << expected.w << "x"
                  << expected.h;
    return -1;
  }
  int differing = 0;
  for (int y = 0; y < shown.h; ++y) {
    for (int x = 0; x < shown.w; ++x) {
      if (shown.At(x, y) == expected.At(x, y)) continue;
      if (differing++ == 0) {
        ADD_FAILURE() << "first difference at (" << x << ", " << y << "): " << std::hex
                      << shown.At(x, y) << " instead of " << expected.At(x, y);
      }
    }
  }
  return differing;
}

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through scripts/with-display.sh";
    temp = std::make_unique<test_support::TemporaryFolder>("real_window");
    drives = temp->path();
    console = std::make_unique<SdlWindowConsole>(drives);
  }
  void TearDown() override {
    console.reset();
    temp.reset();
  }

  // Both fonts, every colour of the palette (numbered) and the diary's frames, on a black
  // background so that index 0 and blue differ.
  void DrawShowcase() {
    SdlWindowConsole& c = *console;
    c.OpenGraphics();
    c.ClearScreen();
    c.SetColor(kRed);
    c.DrawRectangle(5, 5, 635, 30);
    c.DrawRectangle(5, 35, 635, 173);
    c.DrawRectangle(5, 178, 635, 195);
    c.SetColor(kYellow);
    c.SetTextStyle(Font::kTriplex, TextDirection::kHorizontal, 1);
    c.DrawText(210, 5, "Donnerstag, 30.12.2100");
    c.SetTextStyle(Font::kTriplex, TextDirection::kHorizontal, 4);
    c.SetColor(kRed);
    c.DrawText(155, 70, "Diarix  Ver. 3.2.0  ");
    c.SetTextStyle(Font::kSmall, TextDirection::kVertical, 4);
    c.DrawText(630, 148, "x.quorin");
    c.SetTextStyle(Font::kBitmap, TextDirection::kHorizontal, 0);
    c.SetColor(kLightGreen);
    c.DrawText(12, 40,
               "\x1a Bitmap: \x84\x94\x81\x8e\x99\x9a\xe1 \x16 \xfa 0123456789 \xb0\xb1\xb2\xdb");
    c.SetColor(kYellow);
    c.DrawText(12, 184, "F1:Datum \xfa F2:Total \xfa F3:Druck");
    for (int colour = 0; colour < 16; ++colour) {
      const int x = 20 + colour * 37;
      c.SetColor(15);
      c.DrawText(x + (colour < 10 ? 12 : 8), 130, std::to_string(colour));
      c.SetFill(FillPattern::kSolid, colour);
      c.FillBar(x, 140, x + 30, 165);
    }
    c.SetColor(kYellow);
    c.DrawLine(100, 100, 100, 125);  // one pixel wide: must stay two window pixels wide
  }

  std::unique_ptr<test_support::TemporaryFolder> temp;
  fs::path drives;
  std::unique_ptr<SdlWindowConsole> console;
};

TEST_F(RealWindow, OpensAtTheFirstDrawingOperationWithTheDefaultSize) {
  EXPECT_EQ(console->Window(), nullptr);
  console->SetColor(kYellow);  // what ErrorFlash does before the graphics mode is entered
  SDL_Window* window = console->Window();
  ASSERT_NE(window, nullptr);
  console->OpenGraphics();
  EXPECT_EQ(console->Window(), window);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Diarix");

  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  const int scale = DefaultWindowScale(usable.w, usable.h);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 640 * scale);
  EXPECT_EQ(h, 480 * scale);

  console->CloseGraphics();
  EXPECT_EQ(console->Window(), nullptr);
}

TEST_F(RealWindow, ShowsTheSurfaceSharpInFourToThreeLetterboxed) {
  DrawShowcase();
  SDL_SetWindowSize(console->Window(), 1280, 960);
  console->Pause(300);
  const Picture picture = Grab(console->Window());
  ASSERT_EQ(picture.w, 1280);
  ASSERT_EQ(picture.h, 960);

  // Kept for a person to look at.
  const char* binary_dir = std::getenv("DIARIX_BINARY_DIR");
  const fs::path artifacts = fs::path(binary_dir != nullptr ? binary_dir : ".") / "artifacts";
  fs::create_directories(artifacts);
  EXPECT_TRUE(WriteRgbPng((artifacts / "window.png").string(), picture.w, picture.h, picture.rgb));

  const Surface& surface = console->surface();
  EXPECT_EQ(MismatchedPixels(surface, picture, PixelRect{0, 0, 1280, 960}), 0);
  EXPECT_EQ(DifferingPixels(picture, Expected(surface, 1280, 960)), 0);
  // Twice as wide exactly: the one-pixel line is two columns, its neighbours untouched.
  const int y = static_cast<int>(112.5 * 4.8);
  EXPECT_EQ(picture.At(200, y), 0xFFFF55u);
  EXPECT_EQ(picture.At(201, y), 0xFFFF55u);
  EXPECT_EQ(picture.At(199, y), 0u);
  EXPECT_EQ(picture.At(202, y), 0u);
  // Vertically 4.8 times: the frame line at y = 5 covers window rows 24 to 28.8, so the last
  // smoothed step leaves one row of blend instead of rows of uneven height.
  int blends = 0;
  for (int row = 20; row < 34; ++row) {
    const std::uint32_t pixel = picture.At(600, row);
    if (pixel != 0xAA0000u && pixel != 0u) ++blends;
  }
  EXPECT_EQ(blends, 1);

  // The diary's blue background: index 0 changes colour where it was drawn already.
  console->SetBackground(kBlue);
  console->Pause(100);
  const Picture blue = Grab(console->Window());
  EXPECT_EQ(blue.At(199, y), 0x0000AAu);
  EXPECT_EQ(MismatchedPixels(surface, blue, PixelRect{0, 0, 1280, 960}), 0);
  EXPECT_EQ(DifferingPixels(blue, Expected(surface, 1280, 960)), 0);

  // A wider window: black bars left and right, the picture keeps its shape.
  SDL_SetWindowSize(console->Window(), 1600, 960);
  console->Pause(300);
  const Picture wide = Grab(console->Window());
  ASSERT_EQ(wide.w, 1600);
  for (int x : {0, 159, 1440, 1599}) EXPECT_EQ(wide.At(x, 480), 0u) << "column " << x;
  EXPECT_EQ(MismatchedPixels(surface, wide, LetterboxRect(1600, 960)), 0);
  EXPECT_EQ(DifferingPixels(wide, Expected(surface, 1600, 960)), 0);

  // A square window: bars above and below, and uniform areas keep their exact colours.
  SDL_SetWindowSize(console->Window(), 1000, 1000);
  console->Pause(300);
  const Picture square = Grab(console->Window());
  ASSERT_EQ(square.w, 1000);
  const PixelRect place = LetterboxRect(1000, 1000);
  EXPECT_EQ(place, (PixelRect{0, 125, 1000, 750}));
  for (int row : {0, 124, 875, 999}) EXPECT_EQ(square.At(500, row), 0u) << "row " << row;
  EXPECT_EQ(DifferingPixels(square, Expected(surface, 1000, 1000)), 0);
  for (int colour = 0; colour < 16; ++colour) {
    const int sx = 20 + colour * 37 + 15;
    const int wx = static_cast<int>((sx + 0.5) * place.w / 640);
    const int wy = place.y + static_cast<int>(152.5 * place.h / 200);
    EXPECT_TRUE(Near(square.At(wx, wy), surface.Rgb(colour), 3)) << "colour " << colour;
  }
}

// After the first frame only changed rectangles are scaled and sent: small changes far apart,
// next to each other, at the picture's edges and over the whole picture leave the window the
// same as the whole surface scaled afresh.
TEST_F(RealWindow, SmallChangesLeaveTheWholeWindowAsTheSurfaceScaled) {
  DrawShowcase();
  SDL_SetWindowSize(console->Window(), 1280, 960);
  console->Pause(300);
  SdlWindowConsole& c = *console;
  const struct {
    const char* what;
    void (*draw)(SdlWindowConsole&);
  } steps[] = {
      {"a cursor moves from line 1 to line 14",
       [](SdlWindowConsole& k) {
         k.SetColor(0);
         k.DrawText(12, 40, "\x1a");
         k.SetColor(kYellow);
         k.DrawText(12, 144, "\x1a");
       }},
      {"a typed character", [](SdlWindowConsole& k) { k.DrawText(300, 184, "k"); }},
      {"corners of the picture",
       [](SdlWindowConsole& k) {
         k.SetFill(FillPattern::kSolid, kLightGreen);
         k.FillBar(0, 0, 0, 0);
         k.FillBar(639, 199, 639, 199);
         k.FillBar(639, 0, 639, 0);
       }},
      {"a bar in every other row",
       [](SdlWindowConsole& k) {
         k.SetColor(kRed);
         for (int y = 40; y < 170; y += 2) k.DrawLine(400, y, 420, y);
       }},
      {"the whole picture",
       [](SdlWindowConsole& k) {
         k.SetFill(FillPattern::kSolid, 0);
         k.FillBar(0, 0, 639, 199);
         k.SetColor(kYellow);
         k.DrawText(250, 100, "SPEICHERN");
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.draw(c);
    c.Pause(150);
    EXPECT_EQ(DifferingPixels(Grab(c.Window()), Expected(c.surface(), 1280, 960)), 0);
  }
}

// The console sends the picture in bands through small shared images on X; SDL's window surface
// is what it uses elsewhere. Both show the same pixels, whole and after small changes, in a
// window of their own.
TEST_F(RealWindow, BothPresentersShowTheSurfaceScaled) {
  console->SetColor(kYellow);  // opens SDL's video subsystem through the console's window
  Surface surface;
  surface.SetBackground(kBlue);
  surface.Clear();
  surface.SetColor(kRed);
  surface.DrawRectangle(5, 35, 635, 173);
  surface.SetColor(kLightGreen);
  surface.DrawText(25, 40, "Kaffee und Kuchen \x84\x94\x81");
  SDL_Window* window = SDL_CreateWindow("presenters", 0, 0, 1000, 1000, SDL_WINDOW_RESIZABLE);
  ASSERT_NE(window, nullptr);
  auto show = [&](PicturePresenter& presenter, bool repaint) {
    EXPECT_TRUE(presenter.Present(surface, repaint));
    SDL_Delay(50);
    SDL_PumpEvents();
    return DifferingPixels(Grab(window), Expected(surface, 1000, 1000));
  };
  std::unique_ptr<PicturePresenter> bands = X11BandPresenter::Make(window);
  ASSERT_NE(bands, nullptr) << "Xvfb shares memory and shows true colour";
  EXPECT_EQ(show(*bands, true), 0);
  surface.SetColor(kYellow);
  surface.DrawText(560, 144, "12.50");
  EXPECT_EQ(show(*bands, false), 0);
  bands.reset();

  WindowPresenter whole_window(window);
  surface.SetBackground(kBlack);
  EXPECT_EQ(show(whole_window, true), 0);
  surface.DrawText(25, 184, "F1:Datum");
  EXPECT_EQ(show(whole_window, false), 0);
  SDL_DestroyWindow(window);
}

TEST_F(RealWindow, KeysThroughTheXServerArriveAsBiosBytes) {
  DrawShowcase();
  console->SetBreakChecking(false);
  console->Pause(200);
  const std::string window = std::to_string([&] {
    ::Window x_window = 0;
    XDisplayOf(console->Window(), &x_window);
    return x_window;
  }());
  MapGermanLetters(console->Window());
  console->Pause(100);  // the window reads the new key map
  Xdotool("mousemove --window " + window + " 200 200");
  Xdotool(
      "key --delay 30 F1 a shift+a shift+F1 alt+x alt+1 ctrl+Right ctrl+r ctrl+z ctrl+underscore "
      "Return Escape Tab BackSpace Home KP_End F10 Insert alt+F3 ctrl+Print ctrl+c ctrl+Pause "
      "adiaeresis ssharp Alt_R+q z");
  // Typed while a pause runs: kept, in order.
  console->Pause(500);
  using namespace keys;
  constexpr int kCtrlZ = kCtrlA + 25;
  constexpr int kUmlautA = 0x84;  // ä and ß in code page 437
  constexpr int kSharpS = 0xE1;
  // clang-format off
  const std::vector<int> expected = {
      kExtended, kF1, 'a', 'A', kExtended, kShiftF1, kExtended, kAltX, kExtended, kAlt1,
      kExtended, kCtrlRight, kCtrlR, kCtrlZ, kCtrlUnderscore, kEnter, kEsc, kTab, kBackspace,
      kExtended, kHome, kExtended, kEnd, kExtended, kF10, kExtended, kInsert, kExtended, kAltF3,
      kExtended, kCtrlPrintScreen, kCtrlBreak, kCtrlBreak, kUmlautA, kSharpS, kExtended, kAltQ,
      'z'};
  // clang-format on
  std::vector<int> got;
  for (std::size_t i = 0; i < expected.size(); ++i) got.push_back(console->ReadKey());
  EXPECT_EQ(got, expected);
}

void PushKey(SDL_EventType type, SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

void PushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
  SDL_PushEvent(&event);
}

// The order in which a window system reports a key press and its text decides which wins; these
// are the cases a German layout, AltGr and an input method produce.
TEST_F(RealWindow, KeyPressesAndTheirTextGiveEachKeyOnce) {
  console->SetBreakChecking(false);
  console->SetColor(kYellow);  // opens the window
  const struct {
    SDL_Keycode key;
    SDL_Scancode scancode;
    Uint16 modifiers;
    const char* text;  // nullptr: the press brings no text
  } presses[] = {
      {SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, "@"},             // AltGr+Q on a German layout: "@"
      {SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, "q"},             // right Alt that is Alt: Alt+Q
      {SDLK_e, SDL_SCANCODE_E, KMOD_RALT, "\xE2\x82\xAC"},  // AltGr+E: the euro, not in 437
      {SDLK_x, SDL_SCANCODE_X, KMOD_RALT, nullptr},         // right Alt without text: Alt+X
      {SDLK_x, SDL_SCANCODE_X, KMOD_LALT, "x"},             // Alt+X whose "x" comes along too
      {SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, "1"},            // Ctrl+1: nothing on the PC
      {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, nullptr},        // Ctrl+A
  };
  for (const auto& press : presses) {
    PushKey(SDL_KEYDOWN, press.key, press.scancode, press.modifiers);
    if (press.text != nullptr) PushText(press.text);
    PushKey(SDL_KEYUP, press.key, press.scancode, press.modifiers);
  }
  PushText("\xC3\xA9");  // an input method's commit comes without a key press: "é"
  PushKey(SDL_KEYDOWN, SDLK_z, SDL_SCANCODE_Z, KMOD_NONE);
  PushText("z");
  PushKey(SDL_KEYUP, SDLK_z, SDL_SCANCODE_Z, KMOD_NONE);

  const std::vector<int> expected = {'@', 0, 16, 0, 45, 0, 45, 1, 130, 'z'};
  std::vector<int> got;
  for (std::size_t i = 0; i < expected.size(); ++i) got.push_back(console->ReadKey());
  EXPECT_EQ(got, expected);
}

TEST_F(RealWindow, HeldKeysRepeat) {
  DrawShowcase();
  console->Pause(200);
  ::Window x_window = 0;
  XDisplayOf(console->Window(), &x_window);
  const std::string window = std::to_string(x_window);
  Xdotool("mousemove --window " + window + " 200 200");
  Xdotool("keydown b sleep 1.5 keyup b key Return");
  int repeats = 0;
  for (std::uint8_t key = console->ReadKey(); key != 13; key = console->ReadKey()) {
    ASSERT_EQ(key, 'b');
    ++repeats;
  }
  EXPECT_GT(repeats, 3);

  // Held while the program is busy: the repeats stop piling up, as in the PC's key buffer.
  Xdotool("keydown c");
  console->Pause(2500);
  Xdotool("keyup c key Return");
  int waiting = 0;
  for (std::uint8_t key = console->ReadKey(); key != 13; key = console->ReadKey()) {
    ASSERT_EQ(key, 'c');
    ++waiting;
  }
  EXPECT_GT(waiting, 3);
  EXPECT_LE(waiting, 17);
}

TEST_F(RealWindow, BreakCheckingTurnsCtrlCIntoAQuitRequest) {
  DrawShowcase();
  console->SetBreakChecking(true);
  console->Pause(200);
  ::Window x_window = 0;
  XDisplayOf(console->Window(), &x_window);
  Xdotool("mousemove --window " + std::to_string(x_window) + " 200 200");
  Xdotool("key ctrl+c b");
  EXPECT_THROW(console->ReadKey(), QuitRequested);
  EXPECT_EQ(console->ReadKey(), 'b');  // one request, one exception
}

TEST_F(RealWindow, PrintScreenSavesASharpFourToThreePng) {
  DrawShowcase();
  console->Pause(200);
  ::Window x_window = 0;
  XDisplayOf(console->Window(), &x_window);
  Xdotool("mousemove --window " + std::to_string(x_window) + " 200 200");
  Xdotool("key Print z");
  EXPECT_EQ(console->ReadKey(), 'z');  // PrintScreen itself gives no byte
  std::vector<fs::path> shots;
  for (const auto& entry : fs::directory_iterator(drives / "screenshots")) {
    shots.push_back(entry.path());
  }
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].extension(), ".png");
  // Only the user's: the picture 0600, the folder made for it 0700.
  EXPECT_EQ(fs::symlink_status(shots[0]).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(drives / "screenshots").permissions() & fs::perms::all,
            fs::perms::owner_all);
  std::ifstream png(shots[0], std::ios::binary);
  unsigned char header[24] = {};
  png.read(reinterpret_cast<char*>(header), sizeof header);
  auto be32 = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  EXPECT_EQ(be32(16), 1280);  // IHDR width
  EXPECT_EQ(be32(20), 960);   // IHDR height
}

// Where the X window lies on its screen and how large it is, as the X server has it.
struct Placement {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};

std::ostream& operator<<(std::ostream& out, const Placement& p) {
  return out << p.w << "x" << p.h << "+" << p.x << "+" << p.y;
}

Placement PlacementOf(SDL_Window* window) {
  ::Window x_window = 0;
  Display* display = XDisplayOf(window, &x_window);
  Placement placement;
  if (display == nullptr) return placement;
  XSync(display, False);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, x_window, &attributes);
  ::Window child = 0;
  XTranslateCoordinates(display, x_window, DefaultRootWindow(display), 0, 0, &placement.x,
                        &placement.y, &child);
  placement.w = attributes.width;
  placement.h = attributes.height;
  return placement;
}

// Full screen and back, through a window manager where one runs and otherwise by the console's
// own sizing (Xvfb has none): each time the window shows the whole picture for its size, the
// amount column and the status row among it, and it gets its old size back (and without a window
// manager its old place). Neither key reaches the program.
TEST_F(RealWindow, AltEnterAndF11ToggleFullscreen) {
  DrawShowcase();
  console->Pause(200);
  SDL_Window* window = console->Window();
  ::Window x_window = 0;
  Display* display = XDisplayOf(window, &x_window);
  ASSERT_NE(display, nullptr);
  const bool managed = WindowManagerRuns(window);
  const Placement before = PlacementOf(window);
  const Placement screen{0, 0, DisplayWidth(display, DefaultScreen(display)),
                         DisplayHeight(display, DefaultScreen(display))};
  ASSERT_NE(before, screen) << "the test needs a window smaller than its screen";

  Xdotool("mousemove --window " + std::to_string(x_window) + " 200 200");
  Xdotool("key alt+Return");
  console->Pause(600);
  EXPECT_TRUE(console->Fullscreen());
  if (managed) {
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  }
  const Placement full = PlacementOf(window);
  EXPECT_EQ(full, screen);
  const Picture full_picture = Grab(window);
  const Surface& surface = console->surface();
  EXPECT_EQ(MismatchedPixels(surface, full_picture, LetterboxRect(full.w, full.h)), 0);
  EXPECT_EQ(DifferingPixels(full_picture, Expected(surface, full.w, full.h)), 0);
  // The showcase's status text and the vertical text at the right edge, where the amount column
  // and the status row of the day screen lie: shown in yellow and red, not cut off.
  const PixelRect place = LetterboxRect(full.w, full.h);
  auto at = [&](int sx, int sy) {
    return full_picture.At(place.x + static_cast<int>((sx + 0.5) * place.w / Surface::kWidth),
                           place.y + static_cast<int>((sy + 0.5) * place.h / Surface::kHeight));
  };
  EXPECT_EQ(at(635, 195), surface.Rgb(kRed));  // the status row's frame, bottom right corner
  int yellow = 0;
  for (int sx = 12; sx < 12 + 8 * 8; ++sx) {
    for (int sy = 184; sy < 192; ++sy) yellow += at(sx, sy) == surface.Rgb(kYellow) ? 1 : 0;
  }
  EXPECT_GT(yellow, 20) << "the status row's text";

  Xdotool("key F11 q");
  EXPECT_EQ(console->ReadKey(), 'q');  // neither toggle reached the program
  console->Pause(600);
  EXPECT_FALSE(console->Fullscreen());
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  const Placement after = PlacementOf(window);
  if (managed) {
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.h, before.h);
  } else {
    EXPECT_EQ(after, before);
  }
  EXPECT_EQ(DifferingPixels(Grab(window), Expected(surface, after.w, after.h)), 0);

  // And once more: the second time goes as the first.
  Xdotool("key F11");
  console->Pause(600);
  EXPECT_EQ(PlacementOf(window), screen);
  EXPECT_EQ(DifferingPixels(Grab(window), Expected(surface, screen.w, screen.h)), 0);
  Xdotool("key F11");
  console->Pause(600);
  EXPECT_EQ(PlacementOf(window), after);
}

TEST_F(RealWindow, SignalsAndClosingTheWindowAreQuitRequestsFromTheWaits) {
  DrawShowcase();
  console->Pause(100);
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal_number);
    std::thread sender([signal_number] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ::kill(::getpid(), signal_number);
    });
    const auto start = Clock::now();
    EXPECT_THROW(console->ReadKey(), QuitRequested);
    const auto waited = Clock::now() - start;
    sender.join();
    EXPECT_GE(waited, std::chrono::milliseconds(150));  // it really blocked until then
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
  }
  std::thread sender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(::getpid(), SIGHUP);
  });
  const auto start = Clock::now();
  EXPECT_THROW(console->Pause(10000), QuitRequested);
  sender.join();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));

  // The window manager's close button: WM_DELETE_WINDOW.
  ::Window x_window = 0;
  Display* display = XDisplayOf(console->Window(), &x_window);
  ASSERT_NE(display, nullptr);
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = x_window;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, x_window, False, NoEventMask, &close);
  XFlush(display);
  EXPECT_THROW(console->ReadKey(), QuitRequested);
}

// Another program destroys the window (the connection stays): the waits end with a quit
// request, and nothing later reaches the window system, whose requests on the window would
// fail. Run in a process of its own: SDL keeps the dead window to the end of the process.
TEST_F(RealWindow, AWindowDestroyedFromOutsideEndsEveryWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        DrawShowcase();
        console->Pause(100);
        ::Window x_window = 0;
        XDisplayOf(console->Window(), &x_window);
        Display* other = XOpenDisplay(nullptr);
        if (other == nullptr) std::_Exit(2);
        XDestroyWindow(other, x_window);
        XSync(other, False);
        XCloseDisplay(other);
        const auto start = Clock::now();
        try {
          console->ReadKey();
          std::_Exit(3);
        } catch (const QuitRequested&) {
        }
        if (Clock::now() - start > std::chrono::seconds(2)) std::_Exit(4);
        if (!console->DisplayLost()) std::_Exit(5);
        std::fprintf(stderr, "%s\n", console->DisplayLoss().c_str());
        // The exit sequence draws, pauses and closes the graphics: none of it may hang or fail.
        console->SetColor(kYellow);
        console->DrawText(12, 184, "SPEICHERN");
        try {
          console->Pause(4000);
          std::_Exit(6);
        } catch (const QuitRequested&) {
        }
        if (Clock::now() - start > std::chrono::seconds(3)) std::_Exit(7);
        console->ClearScreen();
        console->CloseGraphics();
        console.reset();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "window was closed from outside");
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TEST_F(RealWindow, WaitingUsesNoProcessorTime) {
  DrawShowcase();
  console->Pause(100);
  double cpu = ProcessCpuSeconds();
  console->Pause(1000);
  EXPECT_LT(ProcessCpuSeconds() - cpu, 0.1) << "seconds of processor time in a 1 s pause";

  std::thread sender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ::kill(::getpid(), SIGTERM);
  });
  cpu = ProcessCpuSeconds();
  EXPECT_THROW(console->ReadKey(), QuitRequested);
  sender.join();
  EXPECT_LT(ProcessCpuSeconds() - cpu, 0.1) << "seconds of processor time waiting 1 s for a key";
}

// The diary's folder watch in the key wait: the work runs on the waiting thread as soon as the
// descriptor becomes readable, never while it is not, and never in a pause.
TEST_F(RealWindow, AReadableDescriptorWakesTheKeyWaitForItsWork) {
  DrawShowcase();
  console->Pause(100);
  int pipe_fds[2] = {-1, -1};
  ASSERT_EQ(::pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC), 0);
  const auto waiting_thread = std::this_thread::get_id();
  int runs = 0;
  bool on_waiting_thread = false;
  Clock::duration ran_after{};
  const auto start = Clock::now();
  console->WakeOnReadable(pipe_fds[0], [&] {
    ++runs;
    on_waiting_thread = std::this_thread::get_id() == waiting_thread;
    ran_after = Clock::now() - start;
    char bytes[16];
    while (::read(pipe_fds[0], bytes, sizeof bytes) > 0) {
    }
  });
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipe_fds[1], &byte, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ::kill(::getpid(), SIGTERM);
  });
  const double cpu = ProcessCpuSeconds();
  EXPECT_THROW(console->ReadKey(), QuitRequested);
  other.join();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(on_waiting_thread);
  EXPECT_GE(ran_after, std::chrono::milliseconds(150));
  EXPECT_LT(ran_after, std::chrono::milliseconds(1000));
  EXPECT_LT(ProcessCpuSeconds() - cpu, 0.1) << "seconds of processor time in a 600 ms wait";

  // Readable during a pause: the pause ends on time and leaves the work to the next key wait.
  const auto read_key_until_quit = [&] {
    std::thread quit([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::kill(::getpid(), SIGTERM);
    });
    EXPECT_THROW(console->ReadKey(), QuitRequested);
    quit.join();
  };
  const char byte = 1;
  ASSERT_EQ(::write(pipe_fds[1], &byte, 1), 1);
  const auto pause_start = Clock::now();
  console->Pause(200);
  EXPECT_LT(Clock::now() - pause_start, std::chrono::milliseconds(400));
  EXPECT_EQ(runs, 1);
  read_key_until_quit();
  EXPECT_EQ(runs, 2);

  // No longer watched: a readable descriptor wakes nothing.
  console->WakeOnReadable(-1, {});
  ASSERT_EQ(::write(pipe_fds[1], &byte, 1), 1);
  read_key_until_quit();
  EXPECT_EQ(runs, 2);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

TEST_F(RealWindow, PauseWaitsItsTime) {
  DrawShowcase();
  console->Pause(50);
  for (const int ms : {100, 500}) {
    const auto start = Clock::now();
    console->Pause(ms);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(ms));
    EXPECT_LT(waited, std::chrono::milliseconds(ms + 80));
  }
}

}  // namespace
}  // namespace console
