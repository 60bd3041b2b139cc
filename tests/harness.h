// A program run in-process over the scripted platform: keys in, screen and printed
// bytes out.
#pragma once

#include <string>
#include <vector>

#include "framework/console.h"
#include "platform/scripted.h"

struct Rig {
  platform::ScriptedScreen screen;
  platform::ScriptedKeyboard keys;
  platform::MemoryPrinter printer;
  platform::ScriptedStarter starter;

  // The keys as the program gets them; row 24 is noted at every wait for a key,
  // so that a message shown before the screen is cleared can still be checked.
  struct WatchedKeys : platform::Keyboard {
    explicit WatchedKeys(Rig& r) : rig(r) {}
    std::string get_key() override {
      rig.row24_at_keys.push_back(rig.screen.row(24));
      return rig.keys.get_key();
    }
    Rig& rig;
  } watched{*this};
  std::vector<std::string> row24_at_keys;

  framework::Console con{screen, watched, printer, starter};

  // Row 24 when the program last waited for a key, without its trailing blanks.
  std::string last_message() const {
    if (row24_at_keys.empty()) return {};
    std::string row = row24_at_keys.back();
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }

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
    while (!text.empty()) {
      if (text[0] == '{') {
        std::size_t close = text.find('}');
        std::string name(text.substr(1, close - 1));
        text.remove_prefix(close + 1);
        if (name == "ENTER") keys.key("\r");
        else if (name == "BS") keys.key("\b");
        else if (name == "UP") keys.key(std::string("\0H", 2));
        else if (name == "CTRL-W") keys.key("\x17");
        else if (name[0] == 'F') {
          static const char codes[] = {1, 2, 3, 4, 6, 14, 15, 17, 20, 21};
          keys.key(std::string(1, codes[std::stoi(name.substr(1)) - 1]));
        }
        continue;
      }
      keys.key(std::string(1, text[0]));
      text.remove_prefix(1);
    }
    return *this;
  }
};
