// The department's text for a modern reader: code page 437 turned into Unicode.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The character a byte of the files stands for: bytes above 127 are code page 437
// characters; control bytes (below 32, and 127) are blanks, as the printer gets them.
char32_t cp437_char(unsigned char byte);

// Bytes of the files as UTF-8 text, each byte by cp437_char.
std::string cp437_to_utf8(std::string_view bytes);

// UTF-8 text as bytes of the files, the way back: printable ASCII as itself and
// the characters of bytes 128 to 255 as those bytes. False, with why saying what
// and where it stands, for bytes that are not UTF-8 and for a character no byte
// of the files stands for: a control character (its byte would print as a
// blank), or one code page 437 does not have ("\u20ac (U+20AC) has no place in the
// department's code page").
bool utf8_to_cp437(std::string_view utf8, std::string& bytes, std::string& why);

}  // namespace text
