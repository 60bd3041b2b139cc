// The keys of a terminal's keyboard, from the bytes it sends to the keys the suite
// knows (as Keyboard::get_key delivers them). A pure function over bytes: the
// terminal layer reads the bytes and asks decode_key what they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The bytes a terminal sends for one key, and the key they stand for: a function
// key's control character ("\x01" for F1), an extended key ("\0H" for Up), "\r"
// for Enter, or "\0\0" for a key of no meaning to the suite (F11, Shift+Left, ...).
struct KeySequence {
  std::string bytes;  // begins with ESC
  std::string key;
};
using KeyTable = std::vector<KeySequence>;

// The sequences of the common terminals (xterm and its kin, the Linux console, the
// VT100 keypad modes), for the keys a terminal's description does not name.
const KeyTable& common_key_sequences();

// The sequences of the running terminal's description, then those of
// common_key_sequences() it does not name. Needs the curses session begun.
KeyTable terminal_key_sequences();

struct DecodedKey {
  // Bytes taken from the front. 0 only when more bytes may follow and those there
  // are begin a sequence not yet complete: the caller waits a moment for more and
  // asks again, with more_may_follow false when none came.
  std::size_t used = 0;
  std::string key;  // empty: the bytes are no key (dropped)
};

// The key at the front of bytes. Plain characters are themselves; Backspace (8 or
// 127) is "\x08", Enter (CR or LF) is "\r", Ctrl+@ (NUL) is the extended key
// "\0\x03"; the other control characters are themselves (F1 = Ctrl+A, ...). An
// escape sequence in the table is its key. Any other escape sequence (a mouse
// report, a terminal's answer, Alt+key, a key the table does not know) is dropped
// as a whole, and so is a character beyond ASCII. A lone ESC is the Esc key "\x1b".
DecodedKey decode_key(std::string_view bytes, const KeyTable& table, bool more_may_follow);

}  // namespace platform
