// SPDX-License-Identifier: MIT
#include "tests/support/message_language.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "basics/translation.h"

namespace test_support {

// Switches the message locale to German while an object lives. The constructor needs the catalogue
// file first, then sets LOCPATH before setlocale, which looks there; available_ turns true only at
// the end, so the destructor resets the locale and LOCPATH only after a full switch.
GermanMessages::GermanMessages() {
  const char* build = std::getenv("DIARIX_BINARY_DIR");
  if (build == nullptr || *build == '\0') return;
  const std::filesystem::path top(build);
  const auto catalogue = top / "share" / "locale" / "de" / "LC_MESSAGES" / "diarix.mo";
  std::error_code error;
  if (!std::filesystem::is_regular_file(catalogue, error)) return;
  // glibc reads LOCPATH at each setlocale.
  ::setenv("LOCPATH", (top / "test-locales").c_str(), 1);
  if (std::setlocale(LC_MESSAGES, "de_DE.UTF-8") == nullptr) {
    ::unsetenv("LOCPATH");
    return;
  }
  basics::BindCatalogues(top / "share" / "locale");
  available_ = true;
}

GermanMessages::~GermanMessages() {
  if (!available_) return;
  std::setlocale(LC_MESSAGES, "C");
  ::unsetenv("LOCPATH");
}

}  // namespace test_support
