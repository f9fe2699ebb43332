// SPDX-License-Identifier: MIT
// What the window's CPU scaling costs: the whole picture at the window sizes that matter (the
// default 1280 x 960, full screen on 1920 x 1080 and on 3840 x 2160) and the band of one text
// row, as PictureScaler::Scale writes them into a window surface; and a day change between two
// full days (14 lines of text each), the bands of rows that changed. Each beside ScalePlain, the
// same pixels without Scale's shortcuts, measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "console/picture/picture_scaling.h"
#include "console/sdl/window_presenter.h"

namespace {

console::Surface Page(int day = 0) {
  static const char* const kLines[] = {"Kaffee und Kuchen bei Tante Erna, mit Sahne und Kirschen",
                                       "Fahrkarte nach Koeln und zurueck, zweite Klasse",
                                       "Zeitung, Brot und Milch vom Baecker an der Ecke",
                                       "Tanken, Super bleifrei, dazu Scheibenwischwasser"};
  console::Surface surface;
  surface.SetBackground(1);
  surface.Clear();
  surface.SetColor(14);
  surface.DrawText(25, 20, day == 0 ? "Montag, 14.12.2026" : "Dienstag, 15.12.2026");
  surface.SetColor(10);
  for (int row = 0; row < 14; ++row) {
    surface.DrawText(25, 40 + row * 9, kLines[(row + day) % 4]);
    surface.DrawText(560, 40 + row * 9, day == 0 ? "12.50" : "3.80");
  }
  surface.SetColor(4);
  surface.DrawRectangle(5, 35, 635, 173);
  return surface;
}

template <bool kPlain>
void ScaleWith(const console::PictureScaler& scaler, const console::Surface& surface,
               const console::PixelRect& area, std::uint32_t* out, std::ptrdiff_t stride) {
  if constexpr (kPlain) {
    scaler.ScalePlain(surface, area, out, stride);
  } else {
    scaler.Scale(surface, area, out, stride);
  }
}

// Arguments: the letterboxed picture's width and height; whether only one text row changed.
template <bool kPlain>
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
    ScaleWith<kPlain>(scaler, surface, area, window.data() + area.y * w + area.x, w);
    benchmark::DoNotOptimize(window.data());
  }
  state.counters["pixels"] = static_cast<double>(area.w) * area.h;
}
BENCHMARK_TEMPLATE(BM_Scale, false)
    ->ArgNames({"w", "h", "one_row"})
    ->Args({1280, 960, 0})
    ->Args({1440, 1080, 0})
    ->Args({2880, 2160, 0})
    ->Args({1280, 960, 1})
    ->Args({2880, 2160, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Scale, true)
    ->Name("BM_ScalePlain")
    ->ArgNames({"w", "h", "one_row"})
    ->Args({1280, 960, 0})
    ->Args({1440, 1080, 0})
    ->Args({2880, 2160, 0})
    ->Args({1280, 960, 1})
    ->Args({2880, 2160, 1})
    ->Unit(benchmark::kMicrosecond);

// A day change between two full days, as the window draws it: the bands of rows that changed,
// each scaled into the window's letterboxed picture. Arguments: the picture's width and height.
template <bool kPlain>
void BM_DayChange(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  const console::Surface days[] = {Page(0), Page(1)};
  const console::PictureScaler scaler(w, h);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const auto bands = console::WindowPresenter::ChangedBands(days[0].Pixels(), days[1].Pixels());
  double pixels = 0;
  for (const console::PixelRect& band : bands) {
    const console::PixelRect out = scaler.OutputRectOf(band);
    pixels += static_cast<double>(out.w) * out.h;
  }
  int next = 1;
  for (auto _ : state) {
    for (const console::PixelRect& band : bands) {
      const console::PixelRect out = scaler.OutputRectOf(band);
      ScaleWith<kPlain>(scaler, days[next], out, window.data() + out.y * w + out.x, w);
    }
    next = 1 - next;
    benchmark::DoNotOptimize(window.data());
  }
  state.counters["pixels"] = pixels;
}
BENCHMARK_TEMPLATE(BM_DayChange, false)
    ->ArgNames({"w", "h"})
    ->Args({1440, 1080})
    ->Args({2560, 1920})
    ->Args({2880, 2160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DayChange, true)
    ->Name("BM_DayChangePlain")
    ->ArgNames({"w", "h"})
    ->Args({1440, 1080})
    ->Args({2560, 1920})
    ->Args({2880, 2160})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
