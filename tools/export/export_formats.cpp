// SPDX-License-Identifier: MIT
#include "tools/export/export_formats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "basics/code_page_437.h"
#include "basics/number_conversions.h"
#include "calendar/date_header.h"

namespace diarix_export {
namespace {

// What is written is gathered in one buffer and handed to the stream in pieces of about this
// size: one call per piece rather than several per field.
constexpr std::size_t kFlushBytes = 64 * 1024;

// The UTF-8 form of each byte of code page 437, taken once from Cp437ToUtf8, packed in one
// word: its bytes in the low four (in memory order), their number in the fifth, and in the
// sixth whether it holds a character that makes a CSV field quoted.
constexpr int kUtf8SizeShift = 32;
constexpr int kUtf8QuotedShift = 40;

std::array<std::uint64_t, 256> MakeUtf8Table() {
  std::array<std::uint64_t, 256> chars{};
  for (std::size_t byte = 0; byte < chars.size(); ++byte) {
    const std::string utf8 = basics::Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    std::array<char, 4> bytes{};
    const std::size_t size = utf8.copy(bytes.data(), bytes.size());
    std::uint32_t packed = 0;
    std::memcpy(&packed, bytes.data(), sizeof packed);
    const bool quoted = utf8.find_first_of(",\"\r\n") != std::string::npos;
    chars[byte] =
        packed | std::uint64_t{size} << kUtf8SizeShift | std::uint64_t{quoted} << kUtf8QuotedShift;
  }
  return chars;
}

const std::array<std::uint64_t, 256> kUtf8 = MakeUtf8Table();

template <typename Word>
Word Load(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

template <typename Word>
void Store(char* p, Word word) {
  std::memcpy(p, &word, sizeof word);
}

constexpr std::uint64_t kOnes = 0x0101010101010101U;
constexpr std::uint64_t kHighBits = 0x8080808080808080U;

// A high bit for each byte of `word` below `n` (at most 128). A byte above one that is found
// may be marked too (the subtraction borrows from it), so the lowest mark is always right and
// there is a mark exactly when some byte is below `n`.
constexpr std::uint64_t BytesBelow(std::uint64_t word, std::uint64_t n) {
  return (word - n * kOnes) & ~word & kHighBits;
}

// The same for the bytes equal to `c`.
constexpr std::uint64_t BytesEqual(std::uint64_t word, std::uint64_t c) {
  return BytesBelow(word ^ (c * kOnes), 1);
}

// The bytes whose UTF-8 form is not the byte itself: those above 127, the screen symbols of 0
// to 31 and the house of 127.
constexpr std::uint64_t BytesToConvert(std::uint64_t word) {
  return (word & kHighBits) | BytesBelow(word, 0x20) | BytesEqual(word, 0x7F);
}

// A high bit for each byte of `word` equal to `c`, and for no other: no borrow runs between
// the bytes.
constexpr std::uint64_t BytesExactlyEqual(std::uint64_t word, std::uint64_t c) {
  const std::uint64_t differ = word ^ (c * kOnes);
  return ~(((differ & ~kHighBits) + ~kHighBits) | differ) & kHighBits;
}

// The `n` bytes at `p`, 1 to 7 of them, in the low places of a word (the first lowest), zeros
// above: two loads that overlap, or the first, the middle and the last byte.
std::uint64_t ShortWord(const char* p, std::size_t n) {
  if (n >= 4) {
    const std::uint64_t low = Load<std::uint32_t>(p);
    const std::uint64_t high = Load<std::uint32_t>(p + n - 4);
    return low | high << (8 * (n - 4));
  }
  const auto byte = [&](std::size_t i) {
    return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  };
  return byte(0) | byte(n / 2) | byte(n - 1);
}

// The bytes of `text` from `i` on, at most eight, as a word (byte i lowest, zeros beyond the
// text), read without a byte beyond the text.
std::uint64_t WordAt(std::string_view text, std::size_t i) {
  const char* p = text.data();
  const std::size_t n = text.size();
  if (i + 8 <= n) return Load<std::uint64_t>(p + i);
  if (n >= 8) return Load<std::uint64_t>(p + n - 8) >> (8 * (i + 8 - n));
  return ShortWord(p, n) >> (8 * i);
}

// What makes a CSV field quoted, found while its UTF-8 is written.
struct CsvMarks {
  bool quoted = false;     // a comma or a quote
  std::size_t quotes = 0;  // the quotes, each to be doubled
};

// Puts the UTF-8 form of code page 437 `text` at `at`, which has room for three bytes a
// character and eight more; returns the end, and adds to `marks` what it met. Eight bytes are
// looked at a time: a run of ASCII goes as it is, and only the bytes between the runs go
// through the table.
char* PutUtf8(char* at, std::string_view text, CsvMarks& marks) {
  std::uint64_t to_quote = 0;
  std::size_t quotes = 0;
  // The bytes of `word` that `taken` marks (`count` of them), up to the first to convert and
  // that one; returns how many of them it put.
  const auto put = [&](std::uint64_t word, std::uint64_t taken, std::size_t count) {
    to_quote |= BytesEqual(word, ',') & taken;
    std::uint64_t quote = BytesExactlyEqual(word, '"') & taken;
    const std::uint64_t to_convert = BytesToConvert(word) & taken;
    Store(at, word);
    if (to_convert == 0) {
      if (quote != 0) quotes += static_cast<std::size_t>(std::popcount(quote));
      at += count;
      return count;
    }
    // The ASCII before the byte to convert is already in place.
    const int run_bits = std::countr_zero(to_convert) & ~7;
    quote &= (std::uint64_t{1} << run_bits) - 1;
    if (quote != 0) quotes += static_cast<std::size_t>(std::popcount(quote));
    at += run_bits / 8;
    const std::uint64_t utf8 = kUtf8[(word >> run_bits) & 0xFF];
    Store(at, static_cast<std::uint32_t>(utf8));
    to_quote |= utf8 >> kUtf8QuotedShift;
    at += (utf8 >> kUtf8SizeShift) & 0xFF;
    return static_cast<std::size_t>(run_bits / 8 + 1);
  };
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i + 8 <= n) i += put(Load<std::uint64_t>(text.data() + i), ~std::uint64_t{0}, 8);
  while (i < n) i += put(WordAt(text, i), (std::uint64_t{1} << (8 * (n - i))) - 1, n - i);
  marks.quoted = marks.quoted || to_quote != 0 || quotes != 0;
  marks.quotes += quotes;
  return at;
}

// Appends the UTF-8 form of code page 437 `text`.
void AppendUtf8(std::string& out, std::string_view text) {
  constexpr std::size_t kPiece = 64;
  std::array<char, 3 * kPiece + 8> utf8;
  while (!text.empty()) {
    const std::string_view piece = text.substr(0, kPiece);
    CsvMarks marks;
    const char* end = PutUtf8(utf8.data(), piece, marks);
    out.append(utf8.data(), static_cast<std::size_t>(end - utf8.data()));
    text.remove_prefix(piece.size());
  }
}

std::string Utf8(std::string_view cp437) {
  std::string out;
  AppendUtf8(out, cp437);
  return out;
}

void AppendJsonString(std::string& out, std::string_view cp437) {
  out += '"';
  for (const unsigned char c : Utf8(cp437)) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void AppendMarkdownCell(std::string& out, std::string_view cp437) {
  for (const char c : Utf8(cp437)) {
    if (c == '|' || c == '\\' || c == '*' || c == '_' || c == '`') out += '\\';
    out += c;
  }
}

// Puts a CSV field at `at`, which has room for six bytes a character and eight more: the UTF-8
// of `cp437`, quoted when it holds a comma, a quote, a line end or blanks at its ends. Returns
// the end.
char* PutCsvField(char* at, std::string_view cp437) {
  char* const start = at;
  CsvMarks marks;
  at = PutUtf8(at, cp437, marks);
  const std::string_view utf8(start, static_cast<std::size_t>(at - start));
  if (!marks.quoted && (utf8.empty() || (utf8.front() != ' ' && utf8.back() != ' '))) return at;
  // Quoted in place, from the back: each quote doubled, one quote at each end.
  char* const end = at + marks.quotes + 2;
  char* to = end;
  *--to = '"';
  for (const char* from = at; from != start;) {
    const char c = *--from;
    *--to = c;
    if (c == '"') *--to = '"';
  }
  *--to = '"';
  return end;
}

// Room for a CSV field of `chars` characters.
constexpr std::size_t CsvFieldRoom(std::size_t chars) {
  return 6 * chars + 8;
}

// Appends `value` in `digits` decimal digits, with leading zeros.
void AppendDigits(std::string& out, int value, int digits) {
  char text[10];
  for (int i = digits - 1; i >= 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
  out.append(text, static_cast<std::size_t>(digits));
}

void AppendIsoDate(std::string& out, const Date& date) {
  if (date.year < 0 || date.year > 9999 || date.month < 0 || date.month > 99 || date.day < 0 ||
      date.day > 99) {
    out += IsoDate(date);
    return;
  }
  AppendDigits(out, date.year, 4);
  out += '-';
  AppendDigits(out, date.month, 2);
  out += '-';
  AppendDigits(out, date.day, 2);
}

// A line number, 1 to 14.
void AppendLine(std::string& out, int line) {
  if (line >= 0 && line < 100) {
    if (line >= 10) out += static_cast<char>('0' + line / 10);
    out += static_cast<char>('0' + line % 10);
  } else {
    out += std::to_string(line);
  }
}

std::string Header(const Day& day) {
  return calendar::BuildDateHeader(day.date.year, day.date.month, day.date.day, day.weekday);
}

void WriteAll(std::ostream& out, Format format, const std::vector<Day>& days) {
  DayWriter writer(out, format);
  for (const auto& day : days) writer.Write(day);
  writer.Finish();
}

}  // namespace

std::string FormatValue(double value) {
  return basics::FormatFixed(value, 1, 2, 255);
}

bool ShowsAsWritten(std::string_view amount) {
  const std::size_t n = amount.size();
  if (n < 4 || n > storage::Amount::kCapacity) return false;
  std::uint64_t word = ShortWord(amount.data(), n);
  const int stop = 8 * static_cast<int>(n - 3);
  if (((word >> stop) & 0xFF) != '.') return false;
  if ((word & 0xFF) == '0' && n != 4) return false;
  // Every other byte a digit: with the full stop and the places beyond the amount made '0',
  // each byte less '0' must be at most 9.
  word ^= std::uint64_t{'.' ^ '0'} << stop;
  word |= std::uint64_t{'0'} * kOnes & ~((std::uint64_t{1} << (8 * n)) - 1);
  const std::uint64_t values = word ^ std::uint64_t{'0'} * kOnes;
  return (((values + (0x80 - 10) * kOnes) | values) & kHighBits) == 0;
}

std::string IsoDate(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

void DayWriter::WriteCsvDay(const Day& day) {
  // A row in one piece: the date with its comma (IsoDate's at most 15 characters and one), the
  // line number (an int), the text and the amount, a value as long as a ShownValue holds, the
  // commas and the end.
  constexpr std::size_t kDateRoom = 16;
  constexpr std::size_t kValueRoom = sizeof ShownValue::text;
  constexpr std::size_t kRowRoom = kDateRoom + 12 + CsvFieldRoom(storage::Text::kCapacity) +
                                   CsvFieldRoom(storage::Amount::kCapacity) + kValueRoom + 8;
  std::array<char, kDateRoom> date{};
  std::string date_text;
  AppendIsoDate(date_text, day.date);
  date_text += ',';
  const std::size_t date_size = date_text.copy(date.data(), date.size());
  for (const auto& entry : day.entries) {
    char* at = Room(kRowRoom);
    std::memcpy(at, date.data(), date.size());
    at += date_size;
    if (entry.line >= 0 && entry.line < 10) {
      *at++ = static_cast<char>('0' + entry.line);
    } else if (entry.line >= 10 && entry.line < 100) {
      *at++ = static_cast<char>('0' + entry.line / 10);
      *at++ = static_cast<char>('0' + entry.line % 10);
    } else {
      at = std::to_chars(at, at + 12, entry.line).ptr;
    }
    *at++ = ',';
    at = PutCsvField(at, entry.text);
    *at++ = ',';
    const std::string_view amount = entry.amount;
    if (entry.readable && ShowsAsWritten(amount)) {
      // Plain digits: the field as it is, and the value shows as the same text.
      const std::uint64_t chars = ShortWord(amount.data(), amount.size());
      Store(at, chars);
      at[amount.size()] = ',';
      Store(at + amount.size() + 1, chars);
      at += 2 * amount.size() + 1;
      std::memcpy(at, ",0\r\n", 4);
      Commit(at + 4);
      continue;
    }
    at = PutCsvField(at, amount);
    *at++ = ',';
    if (entry.readable) {
      const std::string_view shown = ValueText(entry);
      if (shown.size() <= kValueRoom) {
        at = std::copy(shown.begin(), shown.end(), at);
      } else {
        Commit(at);
        Append(shown);
        at = Room(kRowRoom);
      }
    }
    const bool unreadable = !entry.readable && !entry.amount.empty();
    std::memcpy(at, unreadable ? ",1\r\n" : ",0\r\n", 4);
    Commit(at + 4);
  }
}

void DayWriter::WriteMarkdownDay(const Day& day) {
  std::string& out = day_text_;
  out.clear();
  if (!first_) out += '\n';
  out += "## ";
  AppendUtf8(out, Header(day));
  out += "\n\n| Zeile | Text | Betrag |\n|---:|---|---:|\n";
  for (const auto& entry : day.entries) {
    out += "| ";
    AppendLine(out, entry.line);
    out += " | ";
    AppendMarkdownCell(out, entry.text);
    out += " | ";
    if (!entry.amount.empty()) out += ValueText(entry);
    out += " |\n";
  }
  out += "\n**Summe: ";
  out += Shown(day.total);
  out += "**\n";
  Append(out);
}

void DayWriter::WriteJsonDay(const Day& day) {
  std::string& out = day_text_;
  out.clear();
  out += first_ ? "\n" : ",\n";
  out += "  {\"date\": \"";
  AppendIsoDate(out, day.date);
  out += "\", \"header\": ";
  AppendJsonString(out, Header(day));
  out += ", \"lines\": [";
  for (std::size_t i = 0; i < day.entries.size(); ++i) {
    const auto& entry = day.entries[i];
    if (i) out += ", ";
    out += "{\"line\": ";
    AppendLine(out, entry.line);
    out += ", \"text\": ";
    AppendJsonString(out, entry.text);
    out += ", \"amount\": ";
    AppendJsonString(out, entry.amount);
    out += ", \"value\": ";
    out += ValueText(entry);
    out += ", \"unreadable\": ";
    out += !entry.readable && !entry.amount.empty() ? "true" : "false";
    out += '}';
  }
  out += "], \"total\": ";
  out += Shown(day.total);
  out += '}';
  Append(out);
}

std::string_view DayWriter::Shown(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  ShownValue& shown = shown_[(bits * 0x9E3779B97F4A7C15U) >> 56];
  if (!shown.used || shown.bits != bits) {
    std::string text = FormatValue(value);
    if (text.size() > shown.text.size()) {
      long_shown_ = std::move(text);
      return long_shown_;
    }
    shown.bits = bits;
    shown.used = true;
    shown.size = static_cast<std::uint8_t>(text.copy(shown.text.data(), shown.text.size()));
  }
  return {shown.text.data(), shown.size};
}

std::string_view DayWriter::ValueText(const Entry& entry) {
  const std::string_view amount = entry.amount;
  return ShowsAsWritten(amount) ? amount : Shown(entry.value);
}

char* DayWriter::Room(std::size_t bytes) {
  // Grown once to what a flush leaves room for: the bytes are never zeroed again.
  if (buffer_.size() - used_ < bytes) buffer_.resize(std::max(used_ + bytes, kFlushBytes * 2));
  return buffer_.data() + used_;
}

void DayWriter::Append(std::string_view text) {
  std::copy(text.begin(), text.end(), Room(text.size()));
  used_ += text.size();
}

DayWriter::DayWriter(std::ostream& out, Format format) : out_(out), format_(format) {
  if (format_ == Format::kCsv) Append("date,line,text,amount,value,unreadable\r\n");
  if (format_ == Format::kJson) Append("[");
}

void DayWriter::Write(const Day& day) {
  switch (format_) {
    case Format::kCsv:
      WriteCsvDay(day);
      break;
    case Format::kMarkdown:
      WriteMarkdownDay(day);
      break;
    case Format::kJson:
      WriteJsonDay(day);
      break;
  }
  first_ = false;
  if (used_ >= kFlushBytes) Flush();
}

void DayWriter::Finish() {
  if (format_ == Format::kJson) Append(first_ ? "]\n" : "\n]\n");
  Flush();
}

void DayWriter::Flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
  used_ = 0;
}

void WriteCsv(std::ostream& out, const std::vector<Day>& days) {
  WriteAll(out, Format::kCsv, days);
}

void WriteMarkdown(std::ostream& out, const std::vector<Day>& days) {
  WriteAll(out, Format::kMarkdown, days);
}

void WriteJson(std::ostream& out, const std::vector<Day>& days) {
  WriteAll(out, Format::kJson, days);
}

}  // namespace diarix_export
