// The real platform: the terminal through ncurses, the printer file PRINTER.TXT in
// the current directory, and the starting of programs by exec.
#pragma once

#include <array>
#include <string>

#include "platform/platform.h"

struct screen;  // the curses session

namespace platform {

// The key a curses key code stands for, as Keyboard::get_key delivers it; empty
// for codes that are no key of ours (a resize, a byte of a multi-byte character).
std::string key_text(int code);

// Screen and keyboard on the terminal. Only one exists at a time.
class CursesTerminal : public Screen, public Keyboard {
 public:
  CursesTerminal();
  // Starts the terminal session. Returns false (after a message on stderr) when
  // there is no usable terminal (TERM missing or unknown).
  bool begin();
  // Ends the terminal session and restores the terminal; safe to call twice.
  void end();
  ~CursesTerminal() override;

  void clear() override;
  void move(int row, int column) override;
  void show_cursor(bool visible) override;
  void write(std::string_view text) override;
  void refresh() override;
  std::string get_key() override;

 private:
  static constexpr int ROWS = 25;
  static constexpr int COLUMNS = 80;

  bool fits() const;
  void repaint();
  void show_enlarge_message();
  void place_cursor();

  ::screen* session_ = nullptr;
  bool active_ = false;
  bool fits_ = true;         // the terminal has at least 80 x 25 cells
  bool visible_ = true;      // the cursor the program asked for
  int cursor_applied_ = -1;  // the cursor mode last sent to the terminal
  int visible_mode_ = 2;     // the cursor mode that shows a block (1 where 2 is missing)
  int row_ = 1, column_ = 1;
  // What the program has drawn, so that it can be painted again after a resize.
  std::array<std::string, ROWS> cells_;
};

// Appends to PRINTER.TXT in the current directory.
class FilePrinter : public Printer {
 public:
  bool write(std::string_view bytes) override;
  ~FilePrinter() override;

 private:
  int fd_ = -1;
};

// Starts suite programs from the directory of the running executable.
class ExecStarter : public Starter {
 public:
  explicit ExecStarter(CursesTerminal& terminal) : terminal_(terminal) {}
  bool start(std::string_view name) override;

 private:
  CursesTerminal& terminal_;
};

}  // namespace platform
