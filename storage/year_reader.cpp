// SPDX-License-Identifier: MIT
#include "storage/year_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "basics/number_conversions.h"
#include "calendar/day_numbers.h"
#include "storage/file_system.h"
#include "storage/new_year_file.h"

namespace storage {
namespace {

constexpr int kFirstYear = 1583;

// Day number 0 is Thursday, 23 May 1968.
int WeekdayOf(double day_number) {
  const long n = static_cast<long>(day_number);
  return static_cast<int>(((n + 4) % 7 + 7) % 7);
}

// What ParseReal makes of an amount. One written as the diary writes them ("12.50") is read
// at once; others are remembered: a diary repeats its amounts, and an amount is at most 7
// characters, which with their number make one 64-bit key.
class AmountValues {
 public:
  basics::ParsedReal Parse(std::string_view amount) {
    if (basics::ParsedReal parsed; basics::ParseTwoDecimals(amount, parsed)) return parsed;
    if (amount.size() > kKeyChars) return basics::ParseReal(amount);
    std::uint64_t key = amount.size();
    for (const char c : amount) key = key << 8 | static_cast<unsigned char>(c);
    Slot& slot = slots_[(key * 0x9E3779B97F4A7C15U) >> (64 - kSlotBits)];
    if (!slot.used || slot.key != key) slot = {key, true, basics::ParseReal(amount)};
    return slot.parsed;
  }

 private:
  static constexpr std::size_t kKeyChars = 7;
  static constexpr int kSlotBits = 8;
  struct Slot {
    std::uint64_t key = 0;
    bool used = false;
    basics::ParsedReal parsed;
  };
  std::array<Slot, std::size_t{1} << kSlotBits> slots_{};
};

void FillEntry(Entry& entry, int line, const RecordView& record, AmountValues& values) {
  entry.line = line;
  entry.text.Assign(record.text);
  entry.amount.Assign(record.amount);
  const auto parsed = values.Parse(entry.amount);
  entry.readable = parsed.error_position == 0;
  entry.value = entry.readable ? parsed.value : 0.0;
}

std::optional<int> FourDigitYear(std::string_view digits) {
  if (digits.size() < 4) return std::nullopt;
  int year = 0;
  for (const char c : digits.substr(0, 4)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    year = year * 10 + (c - '0');
  }
  if (year < kFirstYear) return std::nullopt;
  return year;
}

// Opens a regular file to read; the descriptor, or -1 with why it failed in `error`.
// O_NONBLOCK keeps a FIFO from blocking the open; the check after opening refuses it, a device
// or a folder before a byte is read.
int OpenRegularFile(const std::filesystem::path& path, std::size_t& size, std::string& error) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = std::string("cannot be opened: ") + std::strerror(errno);
    return -1;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    error = "is not a regular file";
    return -1;
  }
  size = static_cast<std::size_t>(status.st_size);
  return fd;
}

// Reads up to `limit` bytes of `fd` from its start into `bytes`; an empty result, or why it
// failed.
std::string ReadAtMost(int fd, std::size_t limit, std::vector<std::uint8_t>& bytes) {
  bytes.resize(limit);
  std::size_t done = 0;
  while (done < limit) {
    const ssize_t n = ::pread(fd, bytes.data() + done, limit - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::string("cannot be read: ") + std::strerror(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return {};
}

// Closes a descriptor when it goes.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Empties `contents` for `year`, its days (with the memory of their lines) put to `spare`.
void Reset(YearContents& contents, int year, std::vector<Day>& spare) {
  for (Day& day : contents.days) spare.push_back(std::move(day));
  contents.days.clear();
  contents.year = year;
  contents.damaged_at_record.reset();
  contents.too_long = false;
  contents.error.clear();
}

// A day to fill: a spare one if there is one.
Day TakeDay(std::vector<Day>& spare) {
  if (spare.empty()) return {};
  Day day = std::move(spare.back());
  spare.pop_back();
  return day;
}

// ParseYear into `contents`, whose days, and the `spare` ones, lend their memory to the new
// days, so that year after year no new memory is needed.
void ParseYearInto(std::span<const std::uint8_t> bytes, int year, Date from, Date to,
                   const WordSearch* words, YearContents& contents, std::vector<Day>& spare) {
  Reset(contents, year, spare);
  const auto first = calendar::DateToDayNumber(1, 1, year);
  const auto next = calendar::DateToDayNumber(1, 1, year + 1);
  if (!first || !next) {
    contents.error = "is not a year the calendar counts";
    return;
  }
  // The day numbers of each month's first day, and of the next year's after December.
  std::array<double, 13> month_starts{};
  for (int month = 1; month <= 12; ++month)
    month_starts[static_cast<std::size_t>(month - 1)] = *calendar::DateToDayNumber(1, month, year);
  month_starts[12] = *next;
  AmountValues values;
  Entry entry;
  Day day = TakeDay(spare);
  int k = 0;  // the day of the year, from 0
  for (int month = 1; month <= 12 && !contents.damaged_at_record; ++month) {
    const auto days_in_month = static_cast<int>(month_starts[static_cast<std::size_t>(month)] -
                                                month_starts[static_cast<std::size_t>(month - 1)]);
    for (int day_of_month = 1; day_of_month <= days_in_month && !contents.damaged_at_record;
         ++day_of_month, ++k) {
      day.date = {year, month, day_of_month};
      day.weekday = WeekdayOf(*first + k);
      day.entries.clear();
      day.total = 0;
      // A day outside the range is only looked at for where the file ends.
      const bool in_range = !(day.date < from) && !(to < day.date);
      for (int line = 1; line <= kLinesPerDay; ++line) {
        const int record = k * kLinesPerDay + line - 1;
        const std::size_t offset = static_cast<std::size_t>(record) * kRecordSize;
        if (offset + kRecordSize > bytes.size()) {
          contents.damaged_at_record = record;
          break;
        }
        if (!in_range) continue;
        const auto view = ViewRecord(bytes.subspan(offset).first<kRecordSize>());
        // The words are looked for in the record's bytes: a line without them is never copied.
        if ((!view.text.empty() || !view.amount.empty()) &&
            (words == nullptr || words->Matches(view.text))) {
          if (day.entries.capacity() == 0) day.entries.reserve(kLinesPerDay);
          // Filled here and copied: a new Entry would first be zeroed.
          FillEntry(entry, line, view, values);
          day.entries.push_back(entry);
        }
      }
      if (day.entries.empty()) continue;
      for (const auto& kept : day.entries) day.total += kept.value;
      contents.days.push_back(std::move(day));
      day = TakeDay(spare);
    }
  }
  spare.push_back(std::move(day));
}

}  // namespace

std::uintmax_t YearFileBytes(int year) {
  return static_cast<std::uintmax_t>(YearFileDays(year)) * kLinesPerDay * kRecordSize;
}

std::optional<int> YearOfFileName(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.size() != 4) return std::nullopt;
  return FourDigitYear(name);
}

std::optional<int> LeadingYearOfFileName(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.size() > 4 && std::isdigit(static_cast<unsigned char>(name[4]))) return std::nullopt;
  return FourDigitYear(name);
}

YearContents ReadYear(const std::filesystem::path& path, int year, Date from, Date to) {
  YearReader reader;
  return reader.Read(path, year, from, to);
}

YearContents ParseYear(std::span<const std::uint8_t> bytes, int year, Date from, Date to) {
  YearContents contents;
  std::vector<Day> spare;
  ParseYearInto(bytes, year, from, to, nullptr, contents, spare);
  return contents;
}

const YearContents& YearReader::Read(const std::filesystem::path& path, int year, Date from,
                                     Date to, const WordSearch* words) {
  const std::uintmax_t limit = YearFileBytes(year);
  if (limit == 0) {
    Fail(year, "is not a year the calendar counts");
    return contents_;
  }
  std::size_t size = 0;
  std::string error;
  const int fd = OpenRegularFile(path, size, error);
  if (fd < 0) {
    Fail(year, std::move(error));
    return contents_;
  }
  const OpenFile file(fd);
  // One byte beyond the year's file tells a longer file without reading the rest of it.
  const std::size_t wanted = static_cast<std::size_t>(limit) + 1;
  // The bytes where the kernel keeps them, rather than a copy; read the ordinary way when they
  // cannot be mapped, and again when the file was cut while they were parsed.
  if (mapped_.Map(file.fd(), std::min(size, wanted))) {
    Parse(mapped_.Bytes(), year, limit, from, to, words);
    const bool cut = mapped_.Cut();
    mapped_.Unmap();
    if (!cut) return contents_;
  }
  if (error = ReadAtMost(file.fd(), wanted, bytes_); !error.empty()) {
    Fail(year, std::move(error));
    return contents_;
  }
  return Parse(bytes_, year, limit, from, to, words);
}

const YearContents& YearReader::Read(FileSystem& files, const std::filesystem::path& path, int year,
                                     Date from, Date to, const WordSearch* words) {
  const std::uintmax_t limit = YearFileBytes(year);
  if (limit == 0) {
    Fail(year, "is not a year the calendar counts");
    return contents_;
  }
  std::unique_ptr<RecordFile> file;
  if (const IoResult opened = files.OpenReadOnly(path, kRecordSize, file);
      opened != IoResult::kOk) {
    Fail(year, std::string("cannot be opened: ") + basics::IoResultMeaning(opened));
    return contents_;
  }
  // One record beyond the year's file tells a longer file without reading the rest of it.
  bytes_.resize(static_cast<std::size_t>(limit) + kRecordSize);
  std::size_t done = 0;
  const IoResult read = file->ReadRecords(bytes_, kRecordSize, done);
  file->Close();
  if (read != IoResult::kOk) {
    Fail(year, std::string("cannot be read: ") + basics::IoResultMeaning(read));
    return contents_;
  }
  bytes_.resize(done);
  return Parse(bytes_, year, limit, from, to, words);
}

const YearContents& YearReader::Parse(std::span<const std::uint8_t> bytes, int year,
                                      std::uintmax_t limit, Date from, Date to,
                                      const WordSearch* words) {
  const bool too_long = bytes.size() > limit;
  ParseYearInto(bytes.first(std::min<std::size_t>(bytes.size(), limit)), year, from, to, words,
                contents_, spare_days_);
  contents_.too_long = too_long;
  return contents_;
}

void YearReader::Fail(int year, std::string error) {
  Reset(contents_, year, spare_days_);
  contents_.error = std::move(error);
}

}  // namespace storage
