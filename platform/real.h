// The real platform: the terminal through ncurses, the printer file PRINTER.TXT in
// the current directory, and the starting of programs by exec.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/write.h"

struct screen;  // the curses session

namespace platform {

// Screen and keyboard on the terminal. Only one exists at a time.
class CursesTerminal : public Screen, public Keyboard {
 public:
  // The smallest terminal the form fits: rows 1-23 the form, 24 the message line.
  static constexpr int MIN_ROWS = 24;
  static constexpr int MIN_COLUMNS = 80;

  CursesTerminal();
  // Starts the terminal session. Returns false (after a message on stderr) when
  // there is no usable terminal: TERM missing or unknown, or a terminal that cannot
  // place the cursor. The size is the terminal's own; LINES and COLUMNS in the
  // environment are not looked at.
  bool begin();
  // Ends the terminal session and restores the terminal; safe to call twice.
  void end();
  ~CursesTerminal() override;

  void clear() override;
  void move(int row, int column) override;
  void show_cursor(bool visible) override;
  void write(std::string_view text) override;
  void refresh() override;
  // While the terminal is too small, keys are dropped, but F1 (or Ctrl+A) ends the
  // program: it throws std::runtime_error, and the program's runner restores the
  // terminal and says why on stderr.
  std::string get_key() override;
  void drop_typed_keys() override;

 private:
  static constexpr int ROWS = 25;
  static constexpr int COLUMNS = 80;

  bool fits() const;
  void resize();
  void repaint();
  void show_enlarge_message();
  void place_cursor();
  // Waits up to timeout_ms (-1: for ever) for bytes from the keyboard and adds them
  // to input_. False when none came (the time ran out, or a signal came).
  bool read_input(int timeout_ms);

  ::screen* session_ = nullptr;
  bool active_ = false;
  bool fits_ = true;         // the terminal has at least MIN_ROWS x MIN_COLUMNS cells
  bool visible_ = true;      // the cursor the program asked for
  int cursor_applied_ = -1;  // the cursor mode last sent to the terminal
  int visible_mode_ = 2;     // the cursor mode that shows a block (1 where 2 is missing)
  int row_ = 1, column_ = 1;
  // What the program has drawn, so that it can be painted again after a resize.
  std::array<std::string, ROWS> cells_;
  KeyTable keys_;      // the terminal's key sequences
  std::string input_;  // bytes read from the keyboard and not yet taken as keys
};

// Appends to PRINTER.TXT in the current directory, through a buffer: the bytes
// reach the file when the buffer is full and on every flush (the framework flushes
// before every wait for a key and before starting another program), when the
// printer is destroyed and when the program ends by a signal. The run begun
// (begin_run) is noted in PRINTER.LOG beside it as soon as its first bytes are in
// PRINTER.TXT, with the offset they stand at: one small append a run.
class FilePrinter : public Printer {
 public:
  using WriteCall = platform::WriteCall;
  static constexpr std::size_t BUFFER_SIZE = 64 * 1024;

  // write_call stands in for write(2) in tests (a short write).
  explicit FilePrinter(WriteCall write_call = ::write);
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  // False when PRINTER.TXT cannot be opened (a link, a second name, not a plain
  // file, no permission) or a write failed. After a failure the bytes of the rest
  // of the run are dropped and false returned, until the next flush.
  bool write(std::string_view bytes) override;
  // False when bytes held could not be written, or a write failed since the last
  // flush.
  bool flush() override;
  // PRINTER.LOG is opened as PRINTER.TXT is, and what cannot be opened so is
  // left alone: the run goes unnoted, and the printing goes on.
  void begin_run(const RunNote& note) override;

 private:
  bool open_file();
  bool send(const char* bytes, std::size_t size);
  // write() of bytes that do not go straight into the buffer: the file opened,
  // the buffer written out first, an item larger than the buffer sent as it is.
  bool write_through(std::string_view bytes);
  bool write_out_held();
  // The line of the run begun, once bytes from its start are among the count
  // just sent, which ended at the file's offset now.
  void note_run(const char* sent, std::size_t count);
  // Bytes held were dropped: the run begun begins with the next byte that lands.
  void dropped();

  WriteCall write_call_;
  int fd_ = -1;
  bool failed_ = false;
  std::unique_ptr<char[]> buffer_;
  std::atomic<std::size_t> held_{
      0};                   // the bytes at the start of buffer_; read by the signal handler
  std::uint64_t sent_ = 0;  // bytes written to PRINTER.TXT by this printer
  // The run begun and not yet noted: its first byte, counted as sent_ counts,
  // and its line, RUN_LINE_START bytes of room and then the fields of the note.
  bool run_pending_ = false;
  std::uint64_t run_start_ = 0;
  std::unique_ptr<char[]> run_line_;
  std::size_t run_line_size_ = 0;
  int log_fd_ = -1;
};

// Starts suite programs from the directory of the running executable. What the
// printer holds is written out first.
class ExecStarter : public Starter {
 public:
  ExecStarter(CursesTerminal& terminal, Printer& printer)
      : terminal_(terminal), printer_(printer) {}
  bool start(std::string_view name) override;

 private:
  CursesTerminal& terminal_;
  Printer& printer_;
};

}  // namespace platform
