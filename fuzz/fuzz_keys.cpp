// The key decoder: whatever bytes a terminal sends (keys, mouse reports, answers
// to queries, Alt+key, characters of several bytes, line noise), the decoder
// takes at least one byte a call once no more can follow, gives a key the suite
// knows or none, and an escape sequence it does not know is dropped as a whole:
// none of its bytes become keys.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz.h"
#include "platform/keys.h"

namespace {

// A key the decoder may give for bytes that do not begin with ESC.
std::string plain_key(unsigned char b) {
  if (b == 8 || b == 127) return "\x08";
  if (b == '\r' || b == '\n') return "\r";
  if (b == 0) return std::string("\0\x03", 2);
  return std::string(1, static_cast<char>(b));
}

bool in_table(const platform::KeyTable& table, std::string_view bytes, const std::string& key) {
  for (const platform::KeySequence& s : table)
    if (s.bytes == bytes && s.key == key) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::KeyTable& table = platform::common_key_sequences();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  while (!bytes.empty()) {
    const platform::DecodedKey waiting = platform::decode_key(bytes, table, true);
    const platform::DecodedKey key = platform::decode_key(bytes, table, false);
    fuzz::require(key.used >= 1 && key.used <= bytes.size(),
                  "with no more bytes to come, a key takes at least one byte and no more than all");
    fuzz::require(waiting.used <= bytes.size(), "a key takes no more bytes than there are");
    if (waiting.used == 0)
      fuzz::require(bytes[0] == '\x1b' || static_cast<unsigned char>(bytes[0]) >= 128,
                    "only an escape sequence or a character of several bytes waits for more");
    const unsigned char first = static_cast<unsigned char>(bytes[0]);
    const std::string_view taken = bytes.substr(0, key.used);
    if (first == 0x1b) {
      if (key.used == 1) {
        fuzz::require(key.key == "\x1b" || key.key.empty(), "a lone ESC is the Esc key");
      } else {
        fuzz::require(key.key.empty() || in_table(table, taken, key.key),
                      "an escape sequence is a key of the table, or dropped whole");
      }
    } else if (first < 128) {
      fuzz::require(key.used == 1 && key.key == plain_key(first),
                    "a byte of ASCII is its own key, one byte a key");
    } else {
      fuzz::require(key.key.empty(), "a character beyond ASCII is dropped");
    }
    bytes.remove_prefix(key.used);
  }
  return 0;
}
