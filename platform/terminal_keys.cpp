// The key sequences of the running terminal, read from its terminfo description.
// Kept apart from the rest of the terminal code: term.h defines macros named like
// common words (lines, columns, ...).
#include <curses.h>
#include <term.h>

#include <cstring>

#include "platform/keys.h"

namespace platform {

namespace {

using namespace std::string_literals;

struct NamedKey {
  const char* capability;
  std::string key;
};

// The keys of meaning to the suite; every other key the description names is a
// key of no meaning ("\0\0").
const NamedKey NAMED_KEYS[] = {
    {"kf1", "\x01"},     {"kf2", "\x02"},   {"kf3", "\x03"},   {"kf4", "\x04"},   {"kf5", "\x06"},
    {"kf6", "\x0e"},     {"kf7", "\x0f"},   {"kf8", "\x11"},   {"kf9", "\x14"},   {"kf10", "\x15"},
    {"kcuu1", "\0H"s},   {"kcud1", "\0P"s}, {"kcub1", "\0K"s}, {"kcuf1", "\0M"s}, {"khome", "\0G"s},
    {"ka1", "\0G"s},     {"kend", "\0O"s},  {"kc1", "\0O"s},   {"kpp", "\0I"s},   {"ka3", "\0I"s},
    {"knp", "\0Q"s},     {"kc3", "\0Q"s},   {"kb2", "\0L"s},   {"kich1", "\0R"s}, {"kdch1", "\0S"s},
    {"kcbt", "\0\x0F"s}, {"kent", "\r"},
};

// A string capability's value, or null when the description has none.
const char* capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1) || value[0] != '\x1b')
    return nullptr;
  return value;
}

}  // namespace

KeyTable terminal_key_sequences() {
  KeyTable table;
  auto add = [&table](const char* bytes, const std::string& key) {
    for (const KeySequence& s : table)
      if (s.bytes == bytes) return;  // the first meaning of a sequence stands
    table.push_back({bytes, key});
  };
  for (const NamedKey& k : NAMED_KEYS)
    if (const char* bytes = capability(k.capability)) add(bytes, k.key);
  // The other keys of the description. A mouse report is not a key: it is read by
  // its own syntax and dropped.
  for (int i = 0; strnames[i] != nullptr; ++i) {
    const char* name = strnames[i];
    if (name[0] != 'k' || std::strcmp(name, "kmous") == 0) continue;
    if (const char* bytes = capability(name)) add(bytes, "\0\0"s);
  }
  for (const KeySequence& s : common_key_sequences()) add(s.bytes.c_str(), s.key);
  return table;
}

}  // namespace platform
