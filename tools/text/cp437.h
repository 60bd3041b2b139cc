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

}  // namespace text
