// SPDX-License-Identifier: MIT
// What the window's CPU scaling costs: the whole picture at the window sizes that matter (the
// default 1280 x 960, full screen on 1920 x 1080 and on 3840 x 2160) and the band of one text
// row, as PictureScaler::Scale writes them into a window surface.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "console/picture/picture_scaling.h"

namespace {

console::Surface Page() {
  console::Surface surface;
  surface.SetBackground(1);
  surface.Clear();
  surface.SetColor(10);
  for (int row = 0; row < 14; ++row) {
    surface.DrawText(25, 40 + row * 9, "Kaffee und Kuchen bei Tante Erna, mit Sahne und Kirschen");
  }
  surface.SetColor(4);
  surface.DrawRectangle(5, 35, 635, 173);
  return surface;
}

// Arguments: the letterboxed picture's width and height; whether only one text row changed.
void BM_Scale(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  const bool one_row = state.range(2) != 0;
  const console::Surface surface = Page();
  const console::PictureScaler scaler(w, h);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const console::PixelRect area = one_row ? scaler.OutputRectOf(console::PixelRect{25, 40, 600, 8})
                                          : console::PixelRect{0, 0, w, h};
  for (auto _ : state) {
    scaler.Scale(surface, area, window.data() + area.y * w + area.x, w);
    benchmark::DoNotOptimize(window.data());
  }
  state.counters["pixels"] = static_cast<double>(area.w) * area.h;
}
BENCHMARK(BM_Scale)
    ->ArgNames({"w", "h", "one_row"})
    ->Args({1280, 960, 0})
    ->Args({1440, 1080, 0})
    ->Args({2880, 2160, 0})
    ->Args({1280, 960, 1})
    ->Args({2880, 2160, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
