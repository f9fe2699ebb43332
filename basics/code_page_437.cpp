// SPDX-License-Identifier: MIT
#include "basics/code_page_437.h"

#include <array>

namespace basics {
namespace {

// Converts text between code page 437 bytes and Unicode or UTF-8, in both directions from one
// table. Cp437ToUnicode indexes the table by byte, and Cp437ToUtf8 encodes what it gets through
// AppendUtf8. The other way, Utf8ToCp437 decodes and checks each sequence, then asks
// UnicodeToCp437, which searches the same table, for the byte. An entry's position is its byte
// value, so entries must keep their order; the number after each row is the byte of its first
// entry.
constexpr std::array<char32_t, 256> kUnicodeOfByte = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 40
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 48
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 56
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 64
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 72
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 80
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 88
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 96
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 104
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 120
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

// Chooses the shortest form. U+00E9 takes two bytes: 0xC0 | 3 and 0x80 | 0x29 give C3 A9. U+2592
// takes three: E2 96 92. There is no four-byte branch, so a table entry above U+FFFF would come
// out wrong.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Every character of the table lies in the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) {
  // A std::uint8_t cannot pass 255, so the index needs no check.
  return kUnicodeOfByte[byte];
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point) {
  // Must come before the search: the table holds symbols at 1 to 31 and 127, so U+0001 would not
  // be found there. Both U+0001 and U+263A therefore give byte 1.
  if (code_point < 0x80) return static_cast<std::uint8_t>(code_point);
  // These code points are not in the table, so the search alone would refuse them.
  switch (code_point) {
    case 0x03B2:
      return std::uint8_t{225};  // Greek beta, typed for the German sharp s
    case 0x03BC:
      return std::uint8_t{230};  // Greek mu, the same glyph as micro
    case 0x2126:
      return std::uint8_t{234};  // Ohm sign, the same glyph as Omega
    default:
      break;
  }
  // Starts at 1 because U+0000, the entry of byte 0, has already been answered above.
  for (int byte = 1; byte < 256; ++byte) {
    if (kUnicodeOfByte[static_cast<std::size_t>(byte)] == code_point) {
      return static_cast<std::uint8_t>(byte);
    }
  }
  return std::nullopt;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // A lower bound only: bytes whose character lies beyond ASCII grow to two or three.
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

// Each round takes one sequence and moves `i` on by at least one byte, whatever it finds, so
// broken input cannot hold the loop. For C3 A9 the lead gives 3, the next byte makes it (3 << 6) |
// 0x29 = 0xE9, and byte 130 is appended.
std::string Utf8ToCp437(std::string_view utf8, int* lacking) {
  std::string bytes;
  // Set before anything is read, so empty text reports 0 too.
  if (lacking != nullptr) *lacking = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int length = 0;
    char32_t code_point = 0;
    if (lead < 0x80) {
      length = 1;
      code_point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code_point = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code_point = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code_point = lead & 0x07u;
    } else {
      ++i;  // a stray continuation byte or an invalid lead byte
      continue;
    }
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const std::size_t at = i + static_cast<std::size_t>(k);
      // Catches both text that stops inside a sequence and a byte that does not continue it. In C3
      // 41 the check fails at k = 1, so only C3 is skipped and 41 is read next as "A".
      if (at >= utf8.size() || (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) {
        valid = false;
        length = k;  // go on at the byte that broke the sequence
        break;
      }
      code_point = (code_point << 6) | (static_cast<unsigned char>(utf8[at]) & 0x3Fu);
    }
    if (!valid) {
      i += static_cast<std::size_t>(length);
      continue;
    }
    // Moves on before the checks below, whose `continue` would otherwise meet the same sequence
    // again.
    i += static_cast<std::size_t>(length);
    // Overlong forms and surrogates are broken UTF-8 too.
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // `kSmallest` is indexed by sequence length: C0 80 decodes to 0, below the 0x80 that two bytes
    // must reach, and is dropped. The upper limit is needed because four bytes can hold values up
    // to 0x1FFFFF.
    if (code_point < kSmallest[length] || (code_point >= 0xD800 && code_point <= 0xDFFF) ||
        code_point > 0x10FFFF) {
      continue;
    }
    // UnicodeToCp437 would pass these through as bytes that show symbols on the screen. The
    // symbols' own code points still get through, so the result can hold bytes below 0x20, though
    // not 0.
    if (code_point < 0x20 || code_point == 0x7F) continue;
    if (const auto byte = UnicodeToCp437(code_point)) {
      bytes += static_cast<char>(*byte);
    } else if (lacking != nullptr) {
      // Only well-formed characters without a byte count here, such as E2 82 AC, the euro sign;
      // broken sequences and the control characters dropped above do not.
      ++*lacking;
    }
  }
  return bytes;
}

}  // namespace basics
