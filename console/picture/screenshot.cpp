// SPDX-License-Identifier: MIT
#include "console/picture/screenshot.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

#include "basics/io_result.h"
#include "basics/private_folders.h"
#include "basics/translation.h"
#include "console/picture/picture_scaling.h"
#include "console/picture/png_writer.h"

namespace console {
namespace {

// Saves the surface as a PNG under a time-stamped name that is not yet in use. The order matters:
// the folder must exist before names in it can be tested, and the scaling comes last, so a folder
// that cannot be made costs no scaling. Both failures end in a translated message on standard
// error, and the caller gets no result to check. The picture is 1280 x 960.
constexpr int kScreenshotWidth = 2 * kPictureWidth;
constexpr int kScreenshotHeight = 2 * kPictureHeight;

}  // namespace

void SaveScreenshot(const std::filesystem::path& drives_folder, const Surface& surface) {
  namespace fs = std::filesystem;
  const fs::path folder = drives_folder / "screenshots";
  // Passing this makes symlink_status report failure instead of throwing; a name whose status
  // cannot be read counts as free and ends the search.
  std::error_code error;
  if (basics::MakePrivateFolders(folder) != basics::IoResult::kOk) {
    const std::string said =
        basics::Fill(basics::Tr("Screenshot not saved: cannot make {1}"), {folder.string()});
    std::fprintf(stderr, "%s\n", said.c_str());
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
    // The first name has no number, so a second picture within the same second ends in "_2".
    path = folder / (std::string("diarix_") + stamp + "_" + std::to_string(n) + ".png");
  }
  const auto rgb = SharpScale(surface, kScreenshotWidth, kScreenshotHeight);
  if (!WriteRgbPng(path.string(), kScreenshotWidth, kScreenshotHeight, rgb)) {
    const std::string said =
        basics::Fill(basics::Tr("Screenshot not saved: cannot write {1}"), {path.string()});
    std::fprintf(stderr, "%s\n", said.c_str());
  }
}

}  // namespace console
