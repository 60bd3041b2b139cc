// Text of the department's files for a modern reader: the files come from PCs whose
// character set is code page 437, so a byte above 127 is one of its characters
// (0x9A is "\u00dc" in a name such as M\u00dcLLER), never a raw byte.
#include "tools/text/cp437.h"

#include <array>

namespace text {

namespace {

// The characters of bytes 128 to 255.
constexpr std::array<char32_t, 128> UPPER_HALF = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t cp437_char(unsigned char byte) {
  if (byte < 32 || byte == 127) return U' ';
  if (byte < 128) return byte;
  return UPPER_HALF[byte - 128];
}

namespace {

// The byte of a character above 127, or 0 for none.
unsigned char byte_of(char32_t c) {
  for (std::size_t i = 0; i < UPPER_HALF.size(); ++i)
    if (UPPER_HALF[i] == c) return static_cast<unsigned char>(128 + i);
  return 0;
}

std::string code_point(char32_t c) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string digits;
  for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) digits += HEX[(c >> shift) & 15];
  return "U+" + digits;
}

// The character at the front of s and its length in bytes; 0 for bytes that are
// not UTF-8 (an overlong form, a surrogate, a sequence cut short).
std::size_t next_char(std::string_view s, char32_t& c) {
  const unsigned char b = static_cast<unsigned char>(s[0]);
  std::size_t n = b < 0x80                ? 1
                  : b >= 0xC2 && b < 0xE0 ? 2
                  : b >= 0xE0 && b < 0xF0 ? 3
                  : b >= 0xF0 && b < 0xF5 ? 4
                                          : 0;
  if (n == 0 || s.size() < n) return 0;
  c = n == 1 ? b : b & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned char t = static_cast<unsigned char>(s[i]);
    if ((t & 0xC0) != 0x80) return 0;
    c = c << 6 | (t & 0x3F);
  }
  if ((n == 3 && (c < 0x800 || (c >= 0xD800 && c < 0xE000))) ||
      (n == 4 && (c < 0x10000 || c > 0x10FFFF)))
    return 0;
  return n;
}

}  // namespace

bool utf8_to_cp437(std::string_view utf8, std::string& bytes, std::string& why) {
  bytes.clear();
  bytes.reserve(utf8.size());
  while (!utf8.empty()) {
    const unsigned char first = static_cast<unsigned char>(utf8[0]);
    if (first >= 32 && first < 127) {  // the most of every text
      bytes += static_cast<char>(first);
      utf8.remove_prefix(1);
      continue;
    }
    char32_t c = 0;
    const std::size_t n = next_char(utf8, c);
    if (n == 0) {
      why = "the bytes are not UTF-8 text (the file must be saved as UTF-8)";
      return false;
    }
    const unsigned char b = c < 128 ? 0 : byte_of(c);
    if (b == 0) {
      why = c < 32 || c == 127
                ? "a control character (" + code_point(c) + ") has no place in a text of the files"
                : std::string(utf8.substr(0, n)) + " (" + code_point(c) +
                      ") has no place in the department's code page";
      return false;
    }
    bytes += static_cast<char>(b);
    utf8.remove_prefix(n);
  }
  return true;
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) append_utf8(out, cp437_char(static_cast<unsigned char>(b)));
  return out;
}

}  // namespace text
