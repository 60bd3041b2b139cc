// The real platform: the terminal through ncurses, the printer file PRINTER.TXT in
// the current directory, and the starting of programs by exec.
#pragma once

#include <string>

#include "platform/platform.h"

namespace platform {

// Screen and keyboard on the terminal. Only one exists at a time.
class CursesTerminal : public Screen, public Keyboard {
 public:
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
  bool active_ = false;
  int row_ = 1, column_ = 1;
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
