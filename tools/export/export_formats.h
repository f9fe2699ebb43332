// SPDX-License-Identifier: MIT
#pragma once
// The open formats an export writes: CSV, Markdown and JSON, all in UTF-8.

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "storage/year_reader.h"

namespace diarix_export {

// The export reads its years with the diary's one reader of whole year files.
using storage::Date;
using storage::Day;
using storage::Entry;
using storage::LeadingYearOfFileName;
using storage::ParseYear;
using storage::ReadYear;
using storage::YearContents;
using storage::YearFileBytes;
using storage::YearOfFileName;
using storage::YearReader;

enum class Format { kCsv, kMarkdown, kJson };

// Writes the days one at a time, so an export of many years holds one year in memory at most:
// the format's beginning on construction, each day as it comes, the end on Finish. What is
// written reaches `out` in pieces of some 64 KB, the last of them on Finish.
class DayWriter {
 public:
  DayWriter(std::ostream& out, Format format);
  void Write(const Day& day);
  void Finish();

 private:
  void WriteCsvDay(const Day& day);
  void WriteMarkdownDay(const Day& day);
  void WriteJsonDay(const Day& day);
  // FormatValue(value), from the texts shown before where it can: amounts repeat. It stays
  // until the next call.
  std::string_view Shown(double value);
  // The value of an Entry as shown: the amount's own text when it shows as written.
  std::string_view ValueText(const Entry& entry);
  // At least `bytes` bytes to write at, after those written; Commit takes them up to `end`.
  char* Room(std::size_t bytes);
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  void Append(std::string_view text);
  void Flush();

  struct ShownValue {
    std::uint64_t bits = 0;  // of the double
    bool used = false;
    std::uint8_t size = 0;
    std::array<char, 22> text{};
  };

  std::ostream& out_;
  Format format_;
  bool first_ = true;
  std::vector<char> buffer_;  // written up to used_, not yet on the stream
  std::size_t used_ = 0;
  std::string day_text_;  // a day of Markdown or JSON
  std::array<ShownValue, 256> shown_{};
  std::string long_shown_;  // a text too long for a ShownValue
};

// The days of every year read, in order.
void WriteCsv(std::ostream& out, const std::vector<Day>& days);
void WriteMarkdown(std::ostream& out, const std::vector<Day>& days);
void WriteJson(std::ostream& out, const std::vector<Day>& days);

// An amount or total as a number with a point and two decimals, as the diary shows it.
std::string FormatValue(double value);
// Whether FormatValue gives back `amount` itself from the value ParseReal reads from it: for
// whole digits without a leading zero (or one 0), a full stop and two decimals, as short as an
// Amount is. The 40-bit value is then within far less than half a cent of the amount.
bool ShowsAsWritten(std::string_view amount);
// "1990-03-05".
std::string IsoDate(const Date& date);

}  // namespace diarix_export
