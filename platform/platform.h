// The seam between the suite and the machine: text screen, keyboard, printer and
// the starting of another program. Every program works through these four objects,
// so a test can hand it scripted ones.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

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
};

// The printed lines not yet handed to the printer. Their bytes are gathered here,
// without a call to the printer, and go to it in one write when the room is nearly
// used up at a line's end, and at every flush (a wait for a key, the start of
// another program, the program's end), where an open line goes too and is then
// continued by the next bytes. The file printer, written out on a signal, writes
// the gathered bytes of the process after what it holds: the count is stored
// after the bytes, and a handing over is not cut by a signal.
class PrintedLines {
 public:
  // Some fifty lines of 80 columns; an item longer than that goes on its own.
  static constexpr std::size_t SIZE = 4096;
  // Room kept at a line's end: with less left the lines go to the printer, so
  // that what is handed over between flushes is whole lines.
  static constexpr std::size_t LINE_ROOM = 256;

  explicit PrintedLines(Printer& printer);
  ~PrintedLines();  // what is left is handed over
  PrintedLines(const PrintedLines&) = delete;
  PrintedLines& operator=(const PrintedLines&) = delete;

  // Where the next n bytes go; null when they do not fit after what is gathered.
  char* room(std::size_t n) {
    const std::size_t size = size_.load(std::memory_order_relaxed);
    return n <= SIZE - size ? bytes_ + size : nullptr;
  }
  // The n bytes made at room(n) join the line.
  void add(std::size_t n) {
    std::atomic_signal_fence(std::memory_order_release);
    size_.store(size_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
  }
  std::string_view text() const { return {bytes_, size_.load(std::memory_order_relaxed)}; }
  bool empty() const { return size_.load(std::memory_order_relaxed) == 0; }
  Printer& printer() const { return printer_; }

  // Writes what is gathered to the printer and starts again empty; false when the
  // write failed. Nothing gathered writes nothing.
  bool hand_over();

  // The lines gathered last in the process and not yet gone, for the signal handler.
  static const PrintedLines* live();

 private:
  Printer& printer_;
  std::atomic<std::size_t> size_{
      0};  // the bytes at the start of bytes_; read by the signal handler
  char bytes_[SIZE];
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
