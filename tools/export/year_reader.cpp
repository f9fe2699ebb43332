// SPDX-License-Identifier: MIT
#include "tools/export/year_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "basics/number_conversions.h"
#include "calendar/day_numbers.h"
#include "storage/new_year_file.h"

namespace diarix_export {
namespace {

// Turns a year file into the days that have entries. ReadYear fetches a bounded number of bytes
// and hands them to ParseYear, which works on memory alone and walks the records in date and line
// order. The two report trouble differently: `error` comes with no days, while a file that ends
// early keeps what was read before the end and sets damaged_at_record. The year is the caller's
// choice, usually taken from the file's name by YearOfFileName or LeadingYearOfFileName.
constexpr int kFirstYear = 1583;

// Day number 0 is Thursday, 23 May 1968.
int WeekdayOf(double day_number) {
  const long n = static_cast<long>(day_number);
  // Thursday is 4 when Sunday is 0, hence the 4. The second step is for days before day 0, as %
  // keeps the sign: -5 gives -1, then 6, a Saturday.
  return static_cast<int>(((n + 4) % 7 + 7) % 7);
}

// Keeps the amount's text as stored even when it does not parse; its value is then 0, so the day's
// total is not changed by it.
Entry EntryOf(int line, const storage::RecordContents& contents) {
  Entry entry;
  entry.line = line;
  if (contents.has_text) entry.text = contents.text.str();
  entry.amount = contents.amount.str();
  const auto parsed = basics::ParseReal(entry.amount);
  entry.readable = parsed.error_position == 0;
  entry.value = entry.readable ? parsed.value : 0.0;
  return entry;
}

// Looks at the first four characters only; what may follow them is for the two callers to decide.
std::optional<int> FourDigitYear(std::string_view digits) {
  if (digits.size() < 4) return std::nullopt;
  int year = 0;
  for (const char c : digits.substr(0, 4)) {
    // The cast is needed because isdigit is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    year = year * 10 + (c - '0');
  }
  if (year < kFirstYear) return std::nullopt;
  return year;
}

// Reads up to `limit` bytes of a regular file into `bytes`; an empty result, or why it failed.
// O_NONBLOCK keeps a FIFO from blocking the open; the check after opening refuses it, a device
// or a folder before a byte is read.
std::string ReadAtMost(const std::filesystem::path& path, std::size_t limit,
                       std::vector<std::uint8_t>& bytes) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::string("cannot be opened: ") + std::strerror(errno);
  struct stat status {};
  // Asks about the open descriptor, not the path, so the file checked is the one that is read.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return "is not a regular file";
  }
  bytes.resize(limit);
  std::size_t done = 0;
  while (done < limit) {
    // A read may return fewer bytes than asked for, so the loop goes on until the limit or the end
    // of the file.
    const ssize_t n = ::read(fd, bytes.data() + done, limit - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(fd);
      return std::string("cannot be read: ") + std::strerror(error);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // A short file is no error at this level: the size tells the caller how much there was.
  bytes.resize(done);
  return {};
}

}  // namespace

std::uintmax_t YearFileBytes(int year) {
  return static_cast<std::uintmax_t>(storage::YearFileDays(year)) * storage::kLinesPerDay *
         storage::kRecordSize;
}

std::optional<int> YearOfFileName(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.size() != 4) return std::nullopt;
  return FourDigitYear(name);
}

std::optional<int> LeadingYearOfFileName(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // A fifth digit means the name does not begin with a four-digit year: "19901.txt" is refused,
  // "1990.BAK" gives 1990.
  if (name.size() > 4 && std::isdigit(static_cast<unsigned char>(name[4]))) return std::nullopt;
  return FourDigitYear(name);
}

YearContents ReadYear(const std::filesystem::path& path, int year, Date from, Date to) {
  const std::uintmax_t limit = YearFileBytes(year);
  if (limit == 0) {
    YearContents contents;
    contents.year = year;
    contents.error = "is not a year the calendar counts";
    return contents;
  }
  // One byte beyond the year's file tells a longer file without reading the rest of it.
  std::vector<std::uint8_t> bytes;
  if (std::string error = ReadAtMost(path, static_cast<std::size_t>(limit) + 1, bytes);
      !error.empty()) {
    YearContents contents;
    contents.year = year;
    contents.error = std::move(error);
    return contents;
  }
  const bool too_long = bytes.size() > limit;
  // The extra byte is cut off again here, so it only serves to set too_long.
  YearContents contents = ParseYear(
      std::span<const std::uint8_t>(bytes).first(std::min<std::size_t>(bytes.size(), limit)), year,
      from, to);
  contents.too_long = too_long;
  return contents;
}

YearContents ParseYear(std::span<const std::uint8_t> bytes, int year, Date from, Date to) {
  YearContents contents;
  contents.year = year;
  const auto first = calendar::DateToDayNumber(1, 1, year);
  const auto next = calendar::DateToDayNumber(1, 1, year + 1);
  if (!first || !next) {
    contents.error = "is not a year the calendar counts";
    return contents;
  }
  // The distance between two New Year's Days, 365 or 366, so records after 31 December are not
  // visited.
  const int days_in_year = static_cast<int>(*next - *first);
  for (int k = 0; k < days_in_year && !contents.damaged_at_record; ++k) {
    const auto civil = calendar::DayNumberToDate(*first + k);
    Day day;
    day.date = {static_cast<int>(civil.year), static_cast<int>(civil.month),
                static_cast<int>(civil.day)};
    day.weekday = WeekdayOf(*first + k);
    for (int line = 1; line <= storage::kLinesPerDay; ++line) {
      const int record = k * storage::kLinesPerDay + line - 1;
      const std::size_t offset = static_cast<std::size_t>(record) * storage::kRecordSize;
      // A record that is only partly there counts as missing.
      if (offset + storage::kRecordSize > bytes.size()) {
        contents.damaged_at_record = record;
        // Leaves only the loop over lines. Entries already found on this day go on to the checks
        // below and are kept; the outer loop then stops.
        break;
      }
      storage::LineRecord raw{};
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), raw.size(), raw.begin());
      const auto split = storage::SplitRecord(raw);
      if ((split.has_text && !split.text.empty()) || !split.amount.empty())
        day.entries.push_back(EntryOf(line, split));
    }
    // The range is applied after the day's records are read, so damage is also noticed in days
    // outside it.
    if (day.date < from || to < day.date || day.entries.empty()) continue;
    for (const auto& entry : day.entries) day.total += entry.value;
    contents.days.push_back(std::move(day));
  }
  return contents;
}

}  // namespace diarix_export
