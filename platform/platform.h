// The seam between the suite and the machine: text screen, keyboard, printer and
// the starting of another program. Every program works through these four objects,
// so a test can hand it scripted ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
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
// back in a buffer until it is flushed; such a printer lends the free part of its
// buffer to put(), which copies an item straight in: the way nearly every printed
// item goes, at the cost of its bytes.
class Printer {
 public:
  virtual ~Printer() = default;
  // Returns false when the bytes could not be written.
  virtual bool write(std::string_view bytes) = 0;
  // Sends on every byte held back; false when they could not be written.
  virtual bool flush() { return true; }

  // Room for n bytes in the lent buffer, null when there is not so much. The
  // caller writes the bytes there and then calls commit(room + n).
  char* reserve(std::size_t n) {
    char* next = next_.load(std::memory_order_relaxed);
    return n <= static_cast<std::size_t>(end_ - next) ? next : nullptr;
  }
  void commit(char* end) {
    // The bytes are in before they are counted: a signal handler that writes out
    // the buffer in between finds it as it was.
    std::atomic_signal_fence(std::memory_order_release);
    next_.store(end, std::memory_order_relaxed);
  }
  // Copies bytes into the lent buffer and returns true when they fit; false (and
  // nothing done) when they do not, and write() must take them.
  bool put(std::string_view bytes) {
    char* room = reserve(bytes.size());
    if (room == nullptr) return false;
    copy_small(room, bytes.data(), bytes.size());
    commit(room + bytes.size());
    return true;
  }

  // Most items are a few bytes: two overlapping moves copy them, where a call of
  // memcpy would cost more than the copy.
  static void copy_small(char* to, const char* from, std::size_t n) {
    if (n >= 8 && n <= 16) {
      std::uint64_t a, b;
      std::memcpy(&a, from, 8);
      std::memcpy(&b, from + n - 8, 8);
      std::memcpy(to, &a, 8);
      std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
      std::uint32_t a, b;
      std::memcpy(&a, from, 4);
      std::memcpy(&b, from + n - 4, 4);
      std::memcpy(to, &a, 4);
      std::memcpy(to + n - 4, &b, 4);
    } else if (n < 4) {
      for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    } else {
      std::memcpy(to, from, n);
    }
  }

 protected:
  // Lends [next, end) to put(); lend(p, p) lends nothing.
  void lend(char* next, char* end) {
    end_ = next;
    next_.store(next, std::memory_order_relaxed);
    end_ = end;
  }
  // Where put() goes on: the end of what the buffer holds.
  char* lent_next() const { return next_.load(std::memory_order_relaxed); }

 private:
  std::atomic<char*> next_{nullptr};  // read by a signal handler
  char* end_ = nullptr;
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

// The names that may be started: HRMENU, MAINSEL, SORTER, RPT01-RPT15, RPT19-RPT26.
bool is_suite_program(std::string_view name);

}  // namespace platform
