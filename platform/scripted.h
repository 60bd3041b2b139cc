// Scripted platform objects for tests: a screen of 80 x 25 cells, a queue of keys,
// a printer that keeps its bytes and a starter that records the program named.
#pragma once

#include <array>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

class ScriptedScreen : public Screen {
 public:
  static constexpr int ROWS = 25;
  static constexpr int COLUMNS = 80;

  ScriptedScreen();
  void clear() override;
  void move(int row, int column) override;
  void show_cursor(bool visible) override;
  void write(std::string_view text) override;
  void refresh() override;

  // Row r (1..25) as 80 characters.
  std::string row(int r) const;
  // Row r as it stood at the last refresh: what a terminal would show.
  std::string shown_row(int r) const { return shown_.at(r - 1); }
  // Row r from column c, n characters.
  std::string text_at(int r, int c, int n) const;
  // All 25 rows, each ended by a line feed.
  std::string dump() const;
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  bool cursor_visible() const { return visible_; }
  int clears() const { return clears_; }
  // True when anything was ever written to row 25.
  bool row25_written() const { return row25_written_; }

 private:
  std::array<std::string, ROWS> cells_;
  std::array<std::string, ROWS> shown_;
  int row_ = 1, column_ = 1;
  bool visible_ = true;
  int clears_ = 0;
  bool row25_written_ = false;
};

// Thrown when a program asks for a key and the script has none left.
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("the program asked for a key, but the script has no more") {}
};

class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  // Each string is typed as keys, one character a key; use key() for special ones.
  void type(std::string_view text);
  void key(std::string k);  // one key as given (a control character or "\0H")
  // Keys typed while the program works, before it asks for them: taken like any
  // other key, unless drop_typed_keys() comes first and drops them.
  void type_ahead(std::string_view text);
  std::string get_key() override;
  // Drops the keys typed ahead at the front of the script.
  void drop_typed_keys() override;
  std::size_t left() const { return keys_.size(); }

 private:
  struct Key {
    std::string key;
    bool ahead = false;
  };
  std::deque<Key> keys_;
};

class MemoryPrinter : public Printer {
 public:
  bool write(std::string_view bytes) override {
    if (fail) return false;
    bytes_.append(bytes);
    return true;
  }
  const std::string& bytes() const { return bytes_; }
  // The runs begun, each with the count of bytes printed before it.
  struct NotedRun {
    std::size_t at = 0;
    RunNote note;
  };
  void begin_run(const RunNote& note) override { runs.push_back({bytes_.size(), note}); }
  std::vector<NotedRun> runs;
  // The printed lines without their CR LF (a form feed line is "\f").
  std::vector<std::string> lines() const;
  bool fail = false;

 private:
  std::string bytes_;
};

class ScriptedStarter : public Starter {
 public:
  bool start(std::string_view name) override;
  std::vector<std::string> started;
  // Names that act as missing program files.
  std::vector<std::string> missing;
};

}  // namespace platform
