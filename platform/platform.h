// The seam between the suite and the machine: text screen, keyboard, printer and
// the starting of another program. Every program works through these four objects,
// so a test can hand it scripted ones.
#pragma once

#include <string>
#include <string_view>

#include "platform/run_log.h"

namespace platform {

// An 80 x 25 text screen, rows and columns counted from 1.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual void clear() = 0;                       // blanks every cell; cursor to 1,1
  virtual void move(int row, int column) = 0;     // cursor to row, column
  virtual void show_cursor(bool visible) = 0;     // visible means a block cursor
  virtual void write(std::string_view text) = 0;  // at the cursor; the cursor moves on
  virtual void refresh() {}                       // make what was written visible
};

// One key a call, waiting until there is one. A plain key comes back as one
// character; F1..F10 come back as the control characters of the function-key table
// (F1 is code 1, F2 code 2, ...); Enter is 13, Backspace 8. Keys without a character
// (arrows, Home, ...) are two characters: a NUL and a scan code.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual std::string get_key() = 0;
  // Drops the keys typed and not yet taken: keys pressed while the program
  // worked, before it shows a question they must not answer.
  virtual void drop_typed_keys() {}
};

// The printer receives exactly the bytes of the report. A printer may hold bytes
// back until it is flushed.
class Printer {
 public:
  virtual ~Printer() = default;
  // Returns false when the bytes could not be written.
  virtual bool write(std::string_view bytes) = 0;
  // Sends on every byte held back; false when they could not be written.
  virtual bool flush() { return true; }
  // A report run begins with the next byte written: the printer notes it
  // beside what it prints (the file printer in PRINTER.LOG), once a byte of the
  // run is there. A run that prints nothing leaves no note.
  virtual void begin_run(const RunNote& note) { (void)note; }
};

// Starts a suite program in place of the running one.
class Starter {
 public:
  virtual ~Starter() = default;
  // The real starter never returns when it succeeds. It returns false when the
  // program cannot be started (unknown name, missing program file). The scripted
  // starter records the name and returns true; the framework then ends the
  // program function.
  virtual bool start(std::string_view name) = 0;
};

}  // namespace platform
