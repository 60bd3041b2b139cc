// Key decoding: bytes from the terminal to the keys of the suite.
#include "platform/keys.h"

#include <algorithm>

namespace platform {

namespace {

using namespace std::string_literals;

constexpr char ESC = '\x1b';
constexpr char BEL = '\x07';
// A control sequence or string that has not ended by this length is cut there and
// dropped; what follows is read afresh.
constexpr std::size_t MAX_SEQUENCE = 64;
constexpr std::size_t MAX_STRING = 1024;

// The characters of the function-key table: F1 delivers code 1, F5 code 6, ...
constexpr char FUNCTION_KEYS[10] = {1, 2, 3, 4, 6, 14, 15, 17, 20, 21};

std::string function_key(int n) { return std::string(1, FUNCTION_KEYS[n - 1]); }
std::string extended(char scan) { return std::string{'\0', scan}; }

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the UTF-8 character at the front (a stray byte counts alone); 0
// when it is cut short and more may follow.
std::size_t character_length(std::string_view b, bool more) {
  const auto c = static_cast<unsigned char>(b[0]);
  const std::size_t want = c >= 0xC2 && c <= 0xDF   ? 2
                           : c >= 0xE0 && c <= 0xEF ? 3
                           : c >= 0xF0 && c <= 0xF4 ? 4
                                                    : 1;
  std::size_t n = 1;
  while (n < want && n < b.size() && is_continuation(b[n])) ++n;
  if (n < want && n == b.size() && more) return 0;
  return n;
}

// The length of a control sequence whose parameter bytes begin at from: parameter
// and intermediate bytes (0x20-0x3F), then one final byte (0x40-0x7E). A byte of
// neither kind ends a broken sequence before it. 0: not complete yet.
std::size_t control_sequence_length(std::string_view b, std::size_t from, bool more) {
  for (std::size_t i = from; i < b.size(); ++i) {
    if (i == MAX_SEQUENCE) return MAX_SEQUENCE;
    const auto c = static_cast<unsigned char>(b[i]);
    if (c >= 0x40 && c <= 0x7E) return i + 1;
    if (c < 0x20 || c > 0x3F) return i;
  }
  if (more && b.size() < MAX_SEQUENCE) return 0;
  return std::min(b.size(), MAX_SEQUENCE);
}

// The length of a control string (ESC ] ..., ESC P ..., ESC _ ..., ESC ^ ..., ESC X
// ...): up to BEL or the string terminator ESC \. An ESC not followed by \ ends
// the string before it.
std::size_t control_string_length(std::string_view b, bool more) {
  for (std::size_t i = 2; i < b.size(); ++i) {
    if (i == MAX_STRING) return MAX_STRING;
    if (b[i] == BEL) return i + 1;
    if (b[i] != ESC) continue;
    if (i + 1 < b.size()) return b[i + 1] == '\\' ? i + 2 : i;
    return more ? 0 : b.size();
  }
  if (more && b.size() < MAX_STRING) return 0;
  return std::min(b.size(), MAX_STRING);
}

// The length of the escape sequence at the front: ESC and at least one more byte,
// the second not ESC. 0: not complete yet.
std::size_t escape_length(std::string_view b, bool more) {
  switch (b[1]) {
    case '[':
      // A mouse report of the oldest kind: ESC [ M and three bytes of any value.
      if (b.size() >= 3 && b[2] == 'M') return b.size() >= 6 ? 6 : more ? 0 : b.size();
      return control_sequence_length(b, 2, more);
    case 'O':
      return control_sequence_length(b, 2, more);
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      return control_string_length(b, more);
    default: {
      // Alt with a key: ESC and one character.
      const std::size_t n = character_length(b.substr(1), more);
      return n == 0 ? 0 : 1 + n;
    }
  }
}

DecodedKey plain_key(std::string_view b, bool more) {
  const auto c = static_cast<unsigned char>(b[0]);
  if (c == 0) return {1, extended('\x03')};  // Ctrl+@ is an extended key, as on the old keyboard
  if (c == 8 || c == 127) return {1, "\x08"};
  if (c == '\r' || c == '\n') return {1, "\r"};
  if (c < 128) return {1, std::string(1, static_cast<char>(c))};
  return {character_length(b, more), ""};  // a character the suite cannot take
}

}  // namespace

const KeyTable& common_key_sequences() {
  static const KeyTable table = {
      // F1 to F10: xterm, VT100 (ESC O P ...), rxvt (ESC [ 11 ~ ...), Linux console.
      {"\x1bOP", function_key(1)},
      {"\x1bOQ", function_key(2)},
      {"\x1bOR", function_key(3)},
      {"\x1bOS", function_key(4)},
      {"\x1b[11~", function_key(1)},
      {"\x1b[12~", function_key(2)},
      {"\x1b[13~", function_key(3)},
      {"\x1b[14~", function_key(4)},
      {"\x1b[[A", function_key(1)},
      {"\x1b[[B", function_key(2)},
      {"\x1b[[C", function_key(3)},
      {"\x1b[[D", function_key(4)},
      {"\x1b[[E", function_key(5)},
      {"\x1b[15~", function_key(5)},
      {"\x1b[17~", function_key(6)},
      {"\x1b[18~", function_key(7)},
      {"\x1b[19~", function_key(8)},
      {"\x1b[20~", function_key(9)},
      {"\x1b[21~", function_key(10)},
      // The cursor keys in both of their modes.
      {"\x1b[A", extended('H')},
      {"\x1b[B", extended('P')},
      {"\x1b[D", extended('K')},
      {"\x1b[C", extended('M')},
      {"\x1bOA", extended('H')},
      {"\x1bOB", extended('P')},
      {"\x1bOD", extended('K')},
      {"\x1bOC", extended('M')},
      {"\x1b[H", extended('G')},
      {"\x1bOH", extended('G')},
      {"\x1b[1~", extended('G')},
      {"\x1b[7~", extended('G')},
      {"\x1b[F", extended('O')},
      {"\x1bOF", extended('O')},
      {"\x1b[4~", extended('O')},
      {"\x1b[8~", extended('O')},
      {"\x1b[5~", extended('I')},
      {"\x1b[6~", extended('Q')},
      {"\x1b[2~", extended('R')},
      {"\x1b[3~", extended('S')},
      {"\x1b[E", extended('L')},
      {"\x1bOE", extended('L')},
      {"\x1b[G", extended('L')},
      {"\x1b[Z", extended('\x0F')},
      {"\x1bOM", "\r"},  // Enter on the keypad
  };
  return table;
}

DecodedKey decode_key(std::string_view bytes, const KeyTable& table, bool more_may_follow) {
  if (bytes.empty()) return {};
  if (bytes[0] != ESC) return plain_key(bytes, more_may_follow);

  // A sequence of the table, the longest that fits; none while a longer one may
  // still come.
  const KeySequence* found = nullptr;
  for (const KeySequence& s : table) {
    if (s.bytes.size() <= bytes.size()) {
      if (bytes.substr(0, s.bytes.size()) == s.bytes &&
          (found == nullptr || s.bytes.size() > found->bytes.size()))
        found = &s;
    } else if (more_may_follow && std::string_view(s.bytes).substr(0, bytes.size()) == bytes) {
      return {};
    }
  }
  if (found != nullptr) return {found->bytes.size(), found->key};

  if (bytes.size() == 1) {
    if (more_may_follow) return {};
    return {1, "\x1b"};  // the Esc key alone
  }
  // ESC before an escape sequence (Alt with a key that sends one) or ESC typed
  // again: all of it is dropped with the sequence.
  std::size_t escapes = 1;
  while (escapes < bytes.size() && bytes[escapes] == ESC) {
    if (escapes == MAX_SEQUENCE) return {MAX_SEQUENCE, ""};
    ++escapes;
  }
  const std::string_view sequence = bytes.substr(escapes - 1);
  std::size_t length = 1;  // a run of ESC at the very end
  if (sequence.size() >= 2) {
    length = escape_length(sequence, more_may_follow);
  } else if (more_may_follow) {
    length = 0;
  }
  if (length == 0) return {};
  return {escapes - 1 + length, ""};
}

}  // namespace platform
