// SPDX-License-Identifier: MIT
#include "basics/translation.h"

#include <libintl.h>

#include <array>
#include <clocale>
#include <system_error>

namespace basics {
namespace {

// Set by the build: where `cmake --install` puts the catalogues, and their languages.
constexpr const char* kInstalledCatalogues = DIARIX_INSTALLED_LOCALEDIR;
constexpr std::array kLanguages = {DIARIX_CATALOGUE_LANGUAGES};

bool HoldsCatalogue(const std::filesystem::path& folder) {
  std::error_code error;
  for (const char* language : kLanguages) {
    const auto file = folder / language / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo");
    if (std::filesystem::is_regular_file(file, error)) return true;
  }
  return false;
}

std::filesystem::path RunningExecutable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

}  // namespace

std::filesystem::path CatalogueFolder(const std::filesystem::path& executable) {
  // The program's own folder and up to three above it: bin/ of an installed prefix, or a
  // program's folder in the build tree (tools/export/ lies two below its top).
  if (!executable.empty()) {
    std::filesystem::path above = executable.parent_path();
    for (int level = 0; level < 4 && !above.empty(); ++level) {
      const auto candidate = above / "share" / "locale";
      if (HoldsCatalogue(candidate)) return candidate;
      if (above == above.root_path()) break;
      above = above.parent_path();
    }
  }
  return kInstalledCatalogues;
}

void BindCatalogues(const std::filesystem::path& folder) {
  ::bindtextdomain(kTextDomain, folder.c_str());
  ::bind_textdomain_codeset(kTextDomain, "UTF-8");
  ::textdomain(kTextDomain);
}

void StartTranslation() {
  // Only the messages' category: the character type stays C, as SDL and X name the window by it
  // (the terminal console and the message box take the user's themselves). The C library's own
  // texts (strerror) then come in UTF-8 as well, not as ASCII with question marks.
  std::setlocale(LC_MESSAGES, "");
  ::bind_textdomain_codeset("libc", "UTF-8");
  BindCatalogues(CatalogueFolder(RunningExecutable()));
}

const char* Tr(const char* english) {
  return ::dgettext(kTextDomain, english);
}

const char* TrPlural(const char* one, const char* many, unsigned long count) {
  return ::dngettext(kTextDomain, one, many, count);
}

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  return Fill(pattern, std::vector<std::string_view>(arguments));
}

std::string FillCounted(const char* one, const char* many, long count,
                        std::initializer_list<std::string_view> more) {
  const std::string number = std::to_string(count);
  std::vector<std::string_view> arguments{number};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return Fill(TrPlural(one, many, count < 0 ? 0UL : static_cast<unsigned long>(count)), arguments);
}

std::string Fill(std::string_view pattern, const std::vector<std::string_view>& arguments) {
  std::string filled;
  filled.reserve(pattern.size() + 16 * arguments.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9' &&
        pattern[i + 2] == '}') {
      const std::size_t index = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (index < arguments.size()) {
        filled += arguments[index];
        i += 2;
        continue;
      }
    }
    filled += c;
  }
  return filled;
}

}  // namespace basics
