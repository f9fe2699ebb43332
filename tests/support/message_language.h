// SPDX-License-Identifier: MIT
#pragma once
// The programs' messages in German for the length of a test: the de_DE.UTF-8 locale the build
// makes for the tests (in DIARIX_BINARY_DIR/test-locales) and the build tree's catalogue. Back to
// the C locale, and so English, when it goes.

namespace test_support {

class GermanMessages {
 public:
  GermanMessages();
  ~GermanMessages();
  GermanMessages(const GermanMessages&) = delete;
  GermanMessages& operator=(const GermanMessages&) = delete;

  // False when the locale or the catalogue is missing (no localedef, no DIARIX_BINARY_DIR): the
  // messages stay English, and a test that needs German skips.
  bool Available() const { return available_; }

 private:
  bool available_ = false;
};

}  // namespace test_support
