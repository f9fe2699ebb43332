// SPDX-License-Identifier: MIT
#pragma once
// The line journal's bytes. Every entry is one frame: the mark "DXJ2", the payload's length and
// the CRC-32 of the payload (both 4 bytes, little-endian), then the payload: the drives folder
// the entry belongs to (its absolute path: 2-byte length, then its bytes; its device and inode
// number, 8 bytes each), the YearFile's path relative to that folder (2-byte length, then its
// bytes, '/' between the parts), the record number (4 bytes), the record's 70 bytes as the file
// held them and its 70 new bytes. Frames of the mark "DXJ1", written before entries named their
// drives folder, have the same payload without the drives folder; they are read, never written.
// A reader never trusts a frame whose checksum fails; it looks for the next mark instead, so a
// torn last entry or random bytes cost only themselves. All integers are little-endian.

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

// The drives folder an entry belongs to. A folder can be reached by other paths and a path can
// come to stand for another folder, so both are kept.
struct DrivesIdentity {
  std::string path;  // absolute; empty: not known (an entry of a "DXJ1" frame)
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool Known() const { return !path.empty(); }
  friend bool operator==(const DrivesIdentity&, const DrivesIdentity&) = default;
};

// Whether an entry of `entry_folder` belongs to `folder`: the same path with the same inode (the
// device number of a disk may change when it is mounted again), or the same device and inode
// (the folder reached by another path). An unknown folder belongs to none.
bool SameDrivesFolder(const DrivesIdentity& entry_folder, const DrivesIdentity& folder);

// Bytes that did not form a valid entry, and where they stood in the journal.
struct DamagedPart {
  std::size_t offset = 0;
  std::vector<std::uint8_t> bytes;
};

struct DecodedJournal {
  std::vector<JournalEntry> entries;
  std::vector<DrivesIdentity> drives;  // the drives folder of each of `entries`
  std::vector<DamagedPart> damaged;
};

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The frame of `entry` in `drives` ("DXJ2"); without a known folder, the older "DXJ1" frame.
std::vector<std::uint8_t> EncodeJournalEntry(const JournalEntry& entry,
                                             const DrivesIdentity& drives = {});
// Every valid entry in order; everything between them is damaged.
DecodedJournal DecodeJournal(std::span<const std::uint8_t> bytes);

// Whether a path read from a journal names a year file under the drives folder, the only files
// an entry may be written into: "drive_x/diarix/NNNN", x a lower-case letter, NNNN four digits.
bool IsSafeYearFilePath(std::string_view path);

}  // namespace storage
