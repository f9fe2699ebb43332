// SPDX-License-Identifier: MIT
// The SDL peer of the benchmarks: the least an SDL 2 program does to show a 640 x 200 picture in
// a 1280 x 960 window, with SDL's default renderer, presenting once at the start and once per
// key, and again whenever the window system needs it (uncovered, resized). F11 switches SDL's
// full screen, as diarix's key does. What diarix costs beyond this is its own.

#include <SDL.h>

#include <cstdint>
#include <vector>

int main(int /*argc*/, char** /*argv*/) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("SDL peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960, 0);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer != nullptr
                             ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_STREAMING, 640, 200)
                             : nullptr;
  if (texture == nullptr) return 1;
  std::vector<std::uint32_t> pixels(640 * 200, 0xFF0000AAu);
  int keys = 0;
  bool show = true;
  for (;;) {
    if (show) {
      pixels[static_cast<std::size_t>(keys % 200) * 640 + 10] = 0xFFFFFF55u;
      SDL_UpdateTexture(texture, nullptr, pixels.data(), 640 * 4);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      show = false;
    }
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) break;
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_KEYDOWN) {
      ++keys;
      show = true;
      if (event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) {
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
    }
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      show = true;
    }
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
