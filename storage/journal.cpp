// SPDX-License-Identifier: MIT
#include "storage/journal.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "basics/code_page_437.h"
#include "calendar/day_numbers.h"

namespace storage {
namespace {

std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// "Text" | "Amount" of a record, in UTF-8, quotes and backslashes escaped.
std::string Shown(const LineRecord& record) {
  const RecordContents contents = SplitRecord(record);
  const auto quoted = [](std::string_view bytes) {
    std::string out = "\"";
    for (char c : basics::Cp437ToUtf8(bytes)) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  };
  return quoted(contents.text.view()) + " " + quoted(contents.amount.view());
}

// " (1.2.1990 line 2)" for a record of the file of `year`; nothing for a year the calendar
// cannot count.
std::string PlaceIn(int year, std::uint32_t record) {
  const auto new_year = calendar::DateToDayNumber(1, 1, year);
  if (!new_year) return {};
  const auto date = calendar::DayNumberToDate(*new_year + record / kLinesPerDay);
  return " (" + std::to_string(static_cast<int>(date.day)) + "." +
         std::to_string(static_cast<int>(date.month)) + "." +
         std::to_string(static_cast<int>(date.year)) + " line " +
         std::to_string(record % kLinesPerDay + 1) + ")";
}

// The same for a record of the file of the year its name ends with, when it is one.
std::string PlaceOf(const std::string& year_file, std::uint32_t record) {
  const std::size_t slash = year_file.rfind('/');
  const std::string name = year_file.substr(slash == std::string::npos ? 0 : slash + 1);
  int year = 0;
  if (std::sscanf(name.c_str(), "%4d", &year) != 1) return {};
  return PlaceIn(year, record);
}

}  // namespace

std::string RescueText(const JournalEntry& entry, const LineRecord& file_bytes) {
  return entry.year_file + " record " + std::to_string(entry.record) +
         PlaceOf(entry.year_file, entry.record) + ": typed " + Shown(entry.new_bytes) +
         (TypedUnread(entry) ? " while its month could not be read" : "") + "; the file holds " +
         Shown(file_bytes) + "\n";
}

std::string RescueText(std::string_view year_file, int year, const UnplacedLine& line) {
  return std::string(year_file) + " record " + std::to_string(line.record) +
         PlaceIn(year, line.record) + ": merged from another version " + Shown(line.bytes) +
         "; no empty line was left on its day\n";
}

IoResult RescueUnplacedLines(JournalFiles& files, std::string_view year_file, int year,
                             std::span<const UnplacedLine> lines) {
  if (lines.empty()) return IoResult::kOk;
  std::string text;
  for (const UnplacedLine& line : lines) text += RescueText(year_file, year, line);
  return files.Append(kRescueName, AsBytes(text));
}

std::string RescueText(const DamagedPart& part, std::size_t dump_bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "damaged journal bytes at offset " + std::to_string(part.offset) + " (" +
                     std::to_string(part.bytes.size()) + " bytes):";
  const std::size_t shown = std::min(dump_bytes, part.bytes.size());
  for (std::size_t i = 0; i < shown; ++i) {
    text += ' ';
    text += kHex[part.bytes[i] >> 4];
    text += kHex[part.bytes[i] & 15];
  }
  if (shown < part.bytes.size())
    text += " ... (" + std::to_string(part.bytes.size() - shown) + " more bytes not shown)";
  return text + "\n";
}

Journal::Journal(JournalFiles& files, DrivesIdentity drives)
    : files_(files), drives_(std::move(drives)) {}

std::filesystem::path Journal::Path() const {
  return files_.PathOf(kJournalName);
}
std::filesystem::path Journal::RescuePath() const {
  return files_.PathOf(kRescueName);
}
std::filesystem::path Journal::TooLargePath() const {
  return files_.PathOf(kTooLargeName);
}

Journal::OpenReport Journal::Open() {
  OpenReport report;
  pending_.clear();
  foreign_.clear();
  keep_file_ = false;
  no_appends_ = false;
  std::vector<std::uint8_t> bytes;
  const IoResult read = files_.Read(kJournalName, bytes);
  if (read == basics::IoResult::kFileNotFound) return report;
  if (read != basics::IoResult::kOk) {
    report.read = read;
    keep_file_ = true;
    return report;
  }
  if (bytes.size() > kMaxJournalBytes) {
    // What lies past the bound is never read: the file goes aside whole, and what was read of
    // it makes the new journal.
    report.too_large = true;
    bytes.resize(kMaxJournalBytes);
    report.moved = files_.Rename(kJournalName, kTooLargeName);
    if (report.moved != basics::IoResult::kOk) {
      keep_file_ = true;
      no_appends_ = true;
    }
  }
  DecodedJournal decoded = DecodeJournal(bytes);
  bytes = {};
  for (std::size_t i = 0; i < decoded.entries.size(); ++i) {
    if (!drives_.Known() || SameDrivesFolder(decoded.drives[i], drives_)) {
      pending_.push_back(std::move(decoded.entries[i]));
      continue;
    }
    if (report.foreign++ == 0) report.foreign_folder = decoded.drives[i].path;
    foreign_.push_back({std::move(decoded.entries[i]), std::move(decoded.drives[i])});
  }
  // A journal moved aside whole is replaced at once by what was read of it.
  const bool moved_aside = report.too_large && report.moved == basics::IoResult::kOk;
  if (decoded.damaged.empty()) {
    // An empty file is left by a run killed between making the journal and its first entry.
    if (moved_aside || (pending_.empty() && foreign_.empty())) Rewrite();
    return report;
  }

  // The rescue file shows where the damage lay and the first bytes of it, not all of a journal
  // that may be nothing but damage.
  constexpr std::size_t kMostBytesShown = 4096;
  constexpr int kMostPartsShown = 64;
  std::string rescue;
  std::size_t shown = 0;
  std::size_t left_out = 0;
  for (const DamagedPart& part : decoded.damaged) {
    ++report.damaged_parts;
    report.damaged_bytes += part.bytes.size();
    if (report.damaged_parts > kMostPartsShown) {
      left_out += part.bytes.size();
      continue;
    }
    const std::size_t dump = std::min(part.bytes.size(), kMostBytesShown - shown);
    shown += dump;
    rescue += RescueText(part, dump);
  }
  if (report.damaged_parts > kMostPartsShown) {
    rescue += "damaged journal bytes: " + std::to_string(report.damaged_parts - kMostPartsShown) +
              " more parts (" + std::to_string(left_out) + " bytes) not shown\n";
  }
  decoded.damaged.clear();
  report.rescue = files_.Append(kRescueName, AsBytes(rescue));
  if (report.rescue != basics::IoResult::kOk && !moved_aside) {
    // The damaged bytes have no other copy: the journal stays as it is.
    keep_file_ = true;
    return report;
  }
  // The damage is kept in the rescue file; the journal goes on with its valid entries only.
  // Should that fail, the old file is still whole and the damage is skipped again next time.
  Rewrite();
  return report;
}

IoResult Journal::Append(const JournalEntry& entry) {
  pending_.push_back(entry);
  if (no_appends_) return basics::IoResult::kAccessDenied;
  return files_.Append(kJournalName, EncodeJournalEntry(entry, drives_));
}

IoResult Journal::Settle(const std::vector<bool>& leave, std::span<const Rescued> rescued) {
  if (!rescued.empty()) {
    std::string text;
    for (const Rescued& r : rescued) text += RescueText(r.entry, r.file_bytes);
    if (const IoResult result = files_.Append(kRescueName, AsBytes(text)); result != IoResult::kOk)
      return result;
  }
  std::vector<JournalEntry> kept;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (i >= leave.size() || !leave[i]) kept.push_back(std::move(pending_[i]));
  }
  const bool changed = kept.size() != pending_.size();
  pending_ = std::move(kept);
  if (changed) Rewrite();
  return basics::IoResult::kOk;
}

IoResult Journal::Rescue(std::string_view year_file, int year,
                         std::span<const UnplacedLine> lines) {
  return RescueUnplacedLines(files_, year_file, year, lines);
}

IoResult Journal::Rewrite() {
  // Entries that stay in a file that cannot be rewritten are written back from it again next
  // time, which changes nothing: their records already hold them.
  if (keep_file_) return basics::IoResult::kOk;
  std::vector<std::uint8_t> bytes;
  const auto add = [&bytes](const JournalEntry& entry, const DrivesIdentity& drives) {
    const auto frame = EncodeJournalEntry(entry, drives);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
  };
  for (const Foreign& foreign : foreign_) add(foreign.entry, foreign.drives);
  for (const JournalEntry& entry : pending_) add(entry, drives_);
  return files_.Replace(kJournalName, bytes);
}

}  // namespace storage
