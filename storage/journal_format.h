// SPDX-License-Identifier: MIT
#pragma once
// The line journal's bytes. Every entry is one frame: the mark "DXJ1", the payload's length and
// the CRC-32 of the payload (both 4 bytes, little-endian), then the payload: the YearFile's path
// relative to the drives folder (2-byte length, then its bytes, '/' between the parts), the
// record number (4 bytes), the record's 70 bytes as the file held them and its 70 new bytes.
// A reader never trusts a frame whose checksum fails; it looks for the next mark instead, so a
// torn last entry or random bytes cost only themselves.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/year_file.h"

namespace storage {

struct JournalEntry {
  std::string year_file;  // "drive_c/diarix/1990"
  std::uint32_t record = 0;
  LineRecord old_bytes{};
  LineRecord new_bytes{};
  friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

// A line taken while its month could not be read has no record it went from: its entry names
// the new bytes as the old ones too, so it can only ever be rescued, never written back.
inline bool TypedUnread(const JournalEntry& entry) {
  return entry.old_bytes == entry.new_bytes;
}

// Bytes that did not form a valid entry, and where they stood in the journal.
struct DamagedPart {
  std::size_t offset = 0;
  std::vector<std::uint8_t> bytes;
};

struct DecodedJournal {
  std::vector<JournalEntry> entries;
  std::vector<DamagedPart> damaged;
};

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> EncodeJournalEntry(const JournalEntry& entry);
// Every valid entry in order; everything between them is damaged.
DecodedJournal DecodeJournal(std::span<const std::uint8_t> bytes);

// Whether a path read from a journal may be used under the drives folder: relative, no "..",
// no empty part, no NUL.
bool IsSafeYearFilePath(std::string_view path);

}  // namespace storage
