// A program run in-process as in harness.h, with a printer and a keyboard that
// can do something to the files at a chosen moment of the run (after a form feed
// is printed, before a key is read), and that note row 24 at every key the
// program waits for: a message is cleared when the next program starts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

struct HookedPrinter : platform::MemoryPrinter {
  int form_feeds = 0;
  std::function<void(int)> on_form_feed;  // called with the count so far
  bool write(std::string_view bytes) override {
    bool ok = MemoryPrinter::write(bytes);
    if (bytes.find('\f') != std::string_view::npos && on_form_feed) on_form_feed(++form_feeds);
    return ok;
  }
};

struct HookedKeyboard : platform::ScriptedKeyboard {
  int asked = 0;
  std::function<void(int)> before_key;  // called with the number of the key asked
  std::vector<std::string> rows24;      // row 24 at every key the program waited for
  const platform::ScriptedScreen* screen = nullptr;
  std::string get_key() override {
    if (before_key) before_key(++asked);
    if (screen) rows24.push_back(screen->row(24));
    return ScriptedKeyboard::get_key();
  }
};

struct HookedRig {
  platform::ScriptedScreen screen;
  HookedKeyboard keys;
  HookedPrinter printer;
  platform::ScriptedStarter starter;
  framework::Console con{screen, keys, printer, starter};
  HookedRig() { keys.screen = &screen; }

  // Types the keys (as Rig::type) and runs the program until it starts another;
  // returns that program's name. Running out of keys throws KeysExhausted.
  template <typename Program>
  std::string run(Program program, std::string_view typed) {
    type_keys(keys, typed);
    try {
      program(con);
    } catch (const framework::ProgramEnded& end) {
      return end.next;
    }
    return "(returned)";
  }
};
