// SPDX-License-Identifier: MIT
#include "storage/journal_format.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace storage {
namespace {

constexpr std::array<std::uint8_t, 4> kMark = {'D', 'X', 'J', '1'};
constexpr std::size_t kHeaderSize = 12;  // mark, length, checksum
constexpr std::size_t kMaxPathSize = 1024;

std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

// The payload's fields; false when they do not fill it exactly or the path is not usable.
bool ParsePayload(std::span<const std::uint8_t> payload, JournalEntry& entry) {
  if (payload.size() < 2) return false;
  const std::size_t path_size = payload[0] | (static_cast<std::size_t>(payload[1]) << 8);
  if (payload.size() != 2 + path_size + 4 + 2 * kRecordSize) return false;
  entry.year_file.assign(reinterpret_cast<const char*>(payload.data() + 2), path_size);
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
std::size_t FrameAt(std::span<const std::uint8_t> bytes, std::size_t at, JournalEntry& entry) {
  if (bytes.size() - at < kHeaderSize) return 0;
  if (!std::equal(kMark.begin(), kMark.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)))
    return 0;
  const std::uint32_t length = GetU32(bytes, at + 4);
  if (length > 2 + kMaxPathSize + 4 + 2 * kRecordSize) return 0;
  if (bytes.size() - at - kHeaderSize < length) return 0;
  const auto payload = bytes.subspan(at + kHeaderSize, length);
  if (Crc32(payload) != GetU32(bytes, at + 8)) return 0;
  if (!ParsePayload(payload, entry)) return 0;
  return kHeaderSize + length;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  std::uint32_t c = 0xFFFFFFFFU;
  for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xFFU] ^ (c >> 8);
  return c ^ 0xFFFFFFFFU;
}

bool IsSafeYearFilePath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathSize || path.front() == '/') return false;
  if (path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::vector<std::uint8_t> EncodeJournalEntry(const JournalEntry& entry) {
  std::vector<std::uint8_t> payload;
  const std::size_t path_size = std::min(entry.year_file.size(), kMaxPathSize);
  payload.push_back(static_cast<std::uint8_t>(path_size));
  payload.push_back(static_cast<std::uint8_t>(path_size >> 8));
  payload.insert(payload.end(), entry.year_file.begin(),
                 entry.year_file.begin() + static_cast<std::ptrdiff_t>(path_size));
  PutU32(payload, entry.record);
  payload.insert(payload.end(), entry.old_bytes.begin(), entry.old_bytes.end());
  payload.insert(payload.end(), entry.new_bytes.begin(), entry.new_bytes.end());

  std::vector<std::uint8_t> frame(kMark.begin(), kMark.end());
  PutU32(frame, static_cast<std::uint32_t>(payload.size()));
  PutU32(frame, Crc32(payload));
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

DecodedJournal DecodeJournal(std::span<const std::uint8_t> bytes) {
  DecodedJournal decoded;
  std::size_t at = 0;
  while (at < bytes.size()) {
    JournalEntry entry;
    if (const std::size_t size = FrameAt(bytes, at, entry); size != 0) {
      decoded.entries.push_back(std::move(entry));
      at += size;
      continue;
    }
    // Damage runs up to the next mark that starts a valid frame, or to the end.
    std::size_t next = at + 1;
    while (next < bytes.size() && FrameAt(bytes, next, entry) == 0) ++next;
    decoded.damaged.push_back(
        {at, std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(next))});
    at = next;
  }
  return decoded;
}

}  // namespace storage
