// SPDX-License-Identifier: MIT
#pragma once
// The open formats an export writes: CSV, Markdown and JSON, all in UTF-8.

#include <ostream>
#include <string>
#include <vector>

#include "tools/export/year_reader.h"

namespace diarix_export {

enum class Format { kCsv, kMarkdown, kJson };

// Writes the days one at a time, so an export of many years holds one year in memory at most:
// the format's beginning on construction, each day as it comes, the end on Finish.
class DayWriter {
 public:
  DayWriter(std::ostream& out, Format format);
  void Write(const Day& day);
  void Finish();

 private:
  std::ostream& out_;
  Format format_;
  bool first_ = true;
};

// The days of every year read, in order.
void WriteCsv(std::ostream& out, const std::vector<Day>& days);
void WriteMarkdown(std::ostream& out, const std::vector<Day>& days);
void WriteJson(std::ostream& out, const std::vector<Day>& days);

// An amount or total as a number with a point and two decimals, as the diary shows it.
std::string FormatValue(double value);
// "1990-03-05".
std::string IsoDate(const Date& date);

}  // namespace diarix_export
