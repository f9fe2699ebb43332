// SPDX-License-Identifier: MIT
#include "storage/journal_format.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace storage {
namespace {

// The mark tells whether the payload starts with a drives folder (DXJ2) or directly with the year
// file (DXJ1). Both are still read, and both are written, depending on whether the folder is
// known.
constexpr std::array<std::uint8_t, 4> kMarkWithoutDrives = {'D', 'X', 'J', '1'};
constexpr std::array<std::uint8_t, 4> kMark = {'D', 'X', 'J', '2'};
constexpr std::size_t kHeaderSize = 12;  // mark, length, checksum
constexpr std::size_t kMaxPathSize = 1024;
constexpr std::size_t kMaxDrivesPathSize = 4096;
// These two sums are the largest payload parts the encoder can make. FrameAt uses them to refuse
// an impossible length before it computes a checksum.
constexpr std::size_t kEntrySize = 2 + kMaxPathSize + 4 + 2 * kRecordSize;
constexpr std::size_t kDrivesSize = 2 + kMaxDrivesPathSize + 8 + 8;

// Each table entry is the CRC-32 of one byte value worked out bit by bit, low bit first, so that
// Crc32 can take a whole byte per step.
std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01. GetU32
// reads the same order.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The caller must have checked that four bytes lie at `at`. The cast comes before the shift
// because a byte promotes to a signed int, which a shift by 24 could overflow.
std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

std::uint64_t GetU64(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
  return value;
}

// The drives folder in front of a "DXJ2" payload; the size it takes, 0 when it is not whole or
// not an absolute path.
std::size_t ParseDrives(std::span<const std::uint8_t> payload, DrivesIdentity& drives) {
  if (payload.size() < 2) return 0;
  const std::size_t path_size = payload[0] | (static_cast<std::size_t>(payload[1]) << 8);
  // The 16 bytes are the device and inode numbers behind the path. A seven-byte path thus takes 2
  // + 7 + 16 = 25 bytes, and a whole block is never 0 long, which leaves 0 free to mean failure.
  if (path_size == 0 || path_size > kMaxDrivesPathSize || payload.size() < 2 + path_size + 16)
    return 0;
  drives.path.assign(reinterpret_cast<const char*>(payload.data() + 2), path_size);
  // A zero byte inside the path would end it early in system calls, so such a path is refused.
  if (drives.path.front() != '/' || drives.path.find('\0') != std::string::npos) return 0;
  drives.device = GetU64(payload, 2 + path_size);
  drives.inode = GetU64(payload, 2 + path_size + 8);
  return 2 + path_size + 16;
}

// The payload's fields; false when they do not fill it exactly or the path is not usable.
bool ParsePayload(std::span<const std::uint8_t> payload, JournalEntry& entry) {
  if (payload.size() < 2) return false;
  const std::size_t path_size = payload[0] | (static_cast<std::size_t>(payload[1]) << 8);
  // The size must match exactly, so bytes left over behind the two records make the entry invalid
  // just as missing ones do.
  if (payload.size() != 2 + path_size + 4 + 2 * kRecordSize) return false;
  entry.year_file.assign(reinterpret_cast<const char*>(payload.data() + 2), path_size);
  // The year file's name is later joined to a drives folder, so a name of any other form is
  // refused here, even when the checksum holds.
  if (!IsSafeYearFilePath(entry.year_file)) return false;
  std::size_t at = 2 + path_size;
  entry.record = GetU32(payload, at);
  at += 4;
  std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize,
              entry.old_bytes.begin());
  at += kRecordSize;
  std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize,
              entry.new_bytes.begin());
  return true;
}

// The frame at `at`: its size when it is whole and its checksum holds, else 0.
std::size_t FrameAt(std::span<const std::uint8_t> bytes, std::size_t at, JournalEntry& entry,
                    DrivesIdentity& drives) {
  // `at` must not lie past the end, or this unsigned subtraction would wrap. DecodeJournal calls
  // only with positions inside the bytes.
  if (bytes.size() - at < kHeaderSize) return 0;
  const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(at);
  const bool with_drives = std::equal(kMark.begin(), kMark.end(), start);
  if (!with_drives && !std::equal(kMarkWithoutDrives.begin(), kMarkWithoutDrives.end(), start))
    return 0;
  const std::uint32_t length = GetU32(bytes, at + 4);
  // DecodeJournal may try every position in a damaged stretch, so this bound keeps a random length
  // from causing a checksum over megabytes each time.
  if (length > (with_drives ? kDrivesSize : 0) + kEntrySize) return 0;
  if (bytes.size() - at - kHeaderSize < length) return 0;
  auto payload = bytes.subspan(at + kHeaderSize, length);
  if (Crc32(payload) != GetU32(bytes, at + 8)) return 0;
  // DecodeJournal passes the same object again while it searches, so values of an earlier try are
  // cleared. An entry with the older mark ends with an unknown folder.
  drives = {};
  if (with_drives) {
    const std::size_t drives_size = ParseDrives(payload, drives);
    if (drives_size == 0) return 0;
    payload = payload.subspan(drives_size);
  }
  if (!ParsePayload(payload, entry)) return 0;
  return kHeaderSize + length;
}

}  // namespace

// The register starts with all bits set and is inverted at the end, so no bytes at all give 0. The
// table is built on the first call and kept.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  std::uint32_t c = 0xFFFFFFFFU;
  for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xFFU] ^ (c >> 8);
  return c ^ 0xFFFFFFFFU;
}

// The inode must agree in both cases. Path and inode still match when the device number has
// changed, as it can after a new mount; device and inode still match when the folder was renamed
// or moved. The same path with another inode is another folder.
bool SameDrivesFolder(const DrivesIdentity& entry_folder, const DrivesIdentity& folder) {
  if (!entry_folder.Known() || !folder.Known()) return false;
  if (entry_folder.path == folder.path && entry_folder.inode == folder.inode) return true;
  return entry_folder.device == folder.device && entry_folder.inode == folder.inode;
}

bool IsSafeYearFilePath(std::string_view path) {
  constexpr std::string_view kDrive = "drive_";
  constexpr std::string_view kFolder = "/diarix/";
  // The length is fixed at 6 + 1 + 8 + 4 = 19, as in drive_c/diarix/1990. Checking it first keeps
  // the index and the substr calls below in range, and leaves no room for further path parts.
  if (path.size() != kDrive.size() + 1 + kFolder.size() + 4) return false;
  if (!path.starts_with(kDrive)) return false;
  const char letter = path[kDrive.size()];
  if (letter < 'a' || letter > 'z') return false;
  if (path.substr(kDrive.size() + 1, kFolder.size()) != kFolder) return false;
  const std::string_view year = path.substr(path.size() - 4);
  return year.find_first_not_of("0123456789") == std::string_view::npos;
}

std::vector<std::uint8_t> EncodeJournalEntry(const JournalEntry& entry,
                                             const DrivesIdentity& drives) {
  std::vector<std::uint8_t> payload;
  if (drives.Known()) {
    // Both paths are cut at the limits FrameAt reckons with, so a payload never grows past the
    // length it accepts.
    const std::size_t drives_size = std::min(drives.path.size(), kMaxDrivesPathSize);
    payload.push_back(static_cast<std::uint8_t>(drives_size));
    payload.push_back(static_cast<std::uint8_t>(drives_size >> 8));
    payload.insert(payload.end(), drives.path.begin(),
                   drives.path.begin() + static_cast<std::ptrdiff_t>(drives_size));
    PutU64(payload, drives.device);
    PutU64(payload, drives.inode);
  }
  const std::size_t path_size = std::min(entry.year_file.size(), kMaxPathSize);
  payload.push_back(static_cast<std::uint8_t>(path_size));
  payload.push_back(static_cast<std::uint8_t>(path_size >> 8));
  payload.insert(payload.end(), entry.year_file.begin(),
                 entry.year_file.begin() + static_cast<std::ptrdiff_t>(path_size));
  PutU32(payload, entry.record);
  payload.insert(payload.end(), entry.old_bytes.begin(), entry.old_bytes.end());
  payload.insert(payload.end(), entry.new_bytes.begin(), entry.new_bytes.end());

  // This must follow the same condition as the drives block above, because the mark alone tells
  // the decoder whether that block is there.
  const auto& mark = drives.Known() ? kMark : kMarkWithoutDrives;
  std::vector<std::uint8_t> frame(mark.begin(), mark.end());
  PutU32(frame, static_cast<std::uint32_t>(payload.size()));
  // The checksum covers the payload only, and it is stored at offset 8, behind the mark and the
  // length.
  PutU32(frame, Crc32(payload));
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

DecodedJournal DecodeJournal(std::span<const std::uint8_t> bytes) {
  DecodedJournal decoded;
  std::size_t at = 0;
  while (at < bytes.size()) {
    JournalEntry entry;
    DrivesIdentity drives;
    if (const std::size_t size = FrameAt(bytes, at, entry, drives); size != 0) {
      // Both lists grow together: drives[i] belongs to entries[i], which Journal::Open relies on.
      decoded.entries.push_back(std::move(entry));
      decoded.drives.push_back(std::move(drives));
      at += size;
      continue;
    }
    // Damage runs up to the next mark that starts a valid frame, or to the end.
    std::size_t next = at + 1;
    while (next < bytes.size() && FrameAt(bytes, next, entry, drives) == 0) ++next;
    // Ten stray bytes before a valid frame give one part with offset 0 and ten bytes. Neighbouring
    // damage is never split, as the search stops only at a valid frame or the end.
    decoded.damaged.push_back(
        {at, std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(next))});
    // `next` is at least one past `at`, so the loop always advances. The frame found there is
    // parsed again in the next round, which stores it.
    at = next;
  }
  return decoded;
}

}  // namespace storage
