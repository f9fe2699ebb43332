// SPDX-License-Identifier: MIT
#pragma once
// The journal's files with chosen calls failing: every append from the n-th on (a state folder
// that became unwritable, a full disk), or every read or replace. Calls are passed on otherwise.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "storage/journal_files.h"

namespace diary::testing {

class FaultyJournalFiles final : public storage::JournalFiles {
 public:
  explicit FaultyJournalFiles(storage::JournalFiles& inner) : inner_(inner) {}

  void FailAppendsFrom(int n, storage::IoResult result) {
    append_from_ = n;
    append_result_ = result;
  }
  void FailReads(storage::IoResult result) { read_result_ = result; }
  int Appends() const { return appends_; }

  std::filesystem::path PathOf(std::string_view name) const override { return inner_.PathOf(name); }
  storage::IoResult Read(std::string_view name, std::vector<std::uint8_t>& bytes) override {
    if (read_result_ != storage::IoResult::kOk) return read_result_;
    return inner_.Read(name, bytes);
  }
  storage::IoResult Append(std::string_view name, std::span<const std::uint8_t> bytes) override {
    ++appends_;
    if (append_from_ > 0 && appends_ >= append_from_) return append_result_;
    return inner_.Append(name, bytes);
  }
  storage::IoResult Replace(std::string_view name, std::span<const std::uint8_t> bytes) override {
    return inner_.Replace(name, bytes);
  }
  storage::IoResult Rename(std::string_view from, std::string_view to) override {
    return inner_.Rename(from, to);
  }

 private:
  storage::JournalFiles& inner_;
  int append_from_ = 0;
  storage::IoResult append_result_ = basics::IoResult::kOk;
  storage::IoResult read_result_ = basics::IoResult::kOk;
  int appends_ = 0;
};

}  // namespace diary::testing
