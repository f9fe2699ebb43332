// SPDX-License-Identifier: MIT
#include "console/picture/screenshot.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

#include "basics/io_result.h"
#include "basics/private_folders.h"
#include "console/picture/picture_scaling.h"
#include "console/picture/png_writer.h"

namespace console {
namespace {

constexpr int kScreenshotWidth = 2 * kPictureWidth;
constexpr int kScreenshotHeight = 2 * kPictureHeight;

}  // namespace

void SaveScreenshot(const std::filesystem::path& drives_folder, const Surface& surface) {
  namespace fs = std::filesystem;
  const fs::path folder = drives_folder / "screenshots";
  std::error_code error;
  if (basics::MakePrivateFolders(folder) != basics::IoResult::kOk) {
    std::fprintf(stderr, "Screenshot not saved: cannot make %s\n", folder.c_str());
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  fs::path path = folder / (std::string("diarix_") + stamp + ".png");
  // A name that is taken, by a dangling symlink too, is not used.
  for (int n = 2; fs::exists(fs::symlink_status(path, error)); ++n) {
    path = folder / (std::string("diarix_") + stamp + "_" + std::to_string(n) + ".png");
  }
  const auto rgb = SharpScale(surface, kScreenshotWidth, kScreenshotHeight);
  if (!WriteRgbPng(path.string(), kScreenshotWidth, kScreenshotHeight, rgb)) {
    std::fprintf(stderr, "Screenshot not saved: cannot write %s\n", path.c_str());
  }
}

}  // namespace console
