// SPDX-License-Identifier: MIT
// The record reader on arbitrary 70-byte records: it never reads beyond the record, keeps Text
// and Amount to their maximum lengths, finds the separator where it is, and what it read survives
// being written and read again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "storage/year_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  storage::LineRecord record{};
  std::copy_n(data, std::min(size, record.size()), record.begin());

  const storage::RecordContents contents = storage::SplitRecord(record);

  const std::size_t length = std::min<std::size_t>(record[0], storage::kRecordSize - 1);
  const std::string_view line(reinterpret_cast<const char*>(record.data() + 1), length);
  const std::size_t separator = line.find(storage::kLineSeparator);
  FUZZ_CHECK(contents.has_text == (separator != std::string_view::npos));
  FUZZ_CHECK(contents.text.size() <= storage::kTextMax);
  FUZZ_CHECK(contents.amount.size() <= storage::kAmountMax);
  if (contents.has_text) {
    FUZZ_CHECK(contents.text.view() == line.substr(0, separator).substr(0, storage::kTextMax));
    FUZZ_CHECK(contents.amount.view() == line.substr(separator + 1).substr(0, storage::kAmountMax));
  } else {
    FUZZ_CHECK(contents.text.empty());
    FUZZ_CHECK(contents.amount.view() == line.substr(0, storage::kAmountMax));
  }

  // Written back and read again: the Amount whole, the Text whole unless it has to give up its
  // 62nd character to a 7-character Amount.
  const storage::LineRecord again = storage::FormRecord(contents.text, contents.amount);
  FUZZ_CHECK(again[0] >= 1 && again[0] <= storage::kRecordSize - 1);
  const storage::RecordContents reread = storage::SplitRecord(again);
  FUZZ_CHECK(reread.has_text);
  FUZZ_CHECK(reread.amount == contents.amount);
  const std::size_t kept =
      std::min(contents.text.size(), storage::kRecordSize - 2 - contents.amount.size());
  FUZZ_CHECK(reread.text.view() == contents.text.view().substr(0, kept));
  return 0;
}
