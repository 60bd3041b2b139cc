// Bytes of the files as text for a modern reader.
#include "tools/text/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, BytesBecomeTheirCharacters) {
  struct Case {
    std::string bytes, utf8;
  } cases[] = {
      {"M\x9aLLER", "M\u00dcLLER"},            // U with two dots
      {"\x9b\xe1", "\u00a2\u00df"},            // cent sign, sharp s
      {"\xb3\xc4\xda", "\u2502\u2500\u250c"},  // box drawing
      {"\xff", "\u00a0"},                      // no-break space
      {"A\tB\x1b\x7f", "A B  "},               // control bytes are blanks
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text::cp437_to_utf8(c.bytes), c.utf8) << c.bytes;
}

TEST(Cp437, NoByteAbove127IsLeftRaw) {
  for (int b = 128; b < 256; ++b) {
    char32_t c = text::cp437_char(static_cast<unsigned char>(b));
    EXPECT_GE(c, 0xA0u) << b;  // never a C1 control character such as 0x9B, the 8-bit CSI
  }
}

}  // namespace
