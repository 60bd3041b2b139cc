// A program run in-process over the scripted platform: keys in, screen and printed
// bytes out.
#pragma once

#include <string>

#include "framework/console.h"
#include "platform/scripted.h"

// Types text on a scripted keyboard; "{F1}", "{F2}", "{BS}", "{ENTER}", "{UP}" and
// "{CTRL-W}" are keys.
inline void type_keys(platform::ScriptedKeyboard& keys, std::string_view text) {
  while (!text.empty()) {
    if (text[0] == '{') {
      std::size_t close = text.find('}');
      std::string name(text.substr(1, close - 1));
      text.remove_prefix(close + 1);
      if (name == "ENTER")
        keys.key("\r");
      else if (name == "BS")
        keys.key("\b");
      else if (name == "UP")
        keys.key(std::string("\0H", 2));
      else if (name == "CTRL-W")
        keys.key("\x17");
      else if (name[0] == 'F') {
        static const char codes[] = {1, 2, 3, 4, 6, 14, 15, 17, 20, 21};
        keys.key(std::string(1, codes[std::stoi(name.substr(1)) - 1]));
      }
      continue;
    }
    keys.key(std::string(1, text[0]));
    text.remove_prefix(1);
  }
}

struct Rig {
  platform::ScriptedScreen screen;
  platform::ScriptedKeyboard keys;
  platform::MemoryPrinter printer;
  platform::ScriptedStarter starter;
  framework::Console con{screen, keys, printer, starter};

  // Runs the program until it starts another one; returns that program's name
  // (empty when it ended without one). Running out of keys throws KeysExhausted.
  template <typename Program>
  std::string run(Program program) {
    try {
      program(con);
    } catch (const framework::ProgramEnded& end) {
      return end.next;
    }
    return "(returned)";
  }

  // Types text; "{F1}", "{F2}", "{BS}", "{ENTER}", "{UP}" and "{CTRL-W}" are keys.
  Rig& type(std::string_view text) {
    type_keys(keys, text);
    return *this;
  }
};
