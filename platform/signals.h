// The end of a program by a signal. Whatever would end the process (kill, a closed
// terminal window, a timer, a fault) first writes out what the printer holds and
// gives the terminal back as it was found; then the process ends by the same
// signal, so its parent sees why.
#pragma once

#include <signal.h>

#include <span>

namespace platform {

// Installs the handlers, once a process (later calls do nothing). The handlers are
// plain sigaction handlers without SA_RESETHAND: a handler installed later for one
// of these signals may keep the one it replaced and call it for the cases it does
// not take itself, and the call still ends the process.
void catch_ending_signals();

// The two things done before the process ends, in this order: the printer's held
// bytes written, the terminal restored. Each must be safe to run in a signal
// handler (write and tcsetattr, no allocation, no stdio). Null: nothing to do.
void set_printer_rescue(void (*rescue)());
void set_terminal_rescue(void (*rescue)());

// Files removed (unlink, in the current directory) after those two, by an ending
// signal or a fault: a program's files that are of no use once it has ended.
// names is a list ended by a null pointer that stays valid as long as it is set;
// null removes nothing.
void set_removed_at_end(const char* const* names);

// While one lives, a signal that would end the program waits until the last one
// is gone: the printer's buffer and the terminal session are then in a state fit
// to be written out and restored. A fault (SIGSEGV, SIGBUS, ...) cannot wait; it
// restores the terminal at once and leaves a printer caught in the middle of its
// work alone.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
};

// Handles each of signals with handler, the others of them blocked while it runs,
// and without SA_RESTART, so that a sleep or a wait ends at the signal. A signal
// the one who started the process set to be ignored stays ignored.
void catch_unless_ignored(std::span<const int> signals, void (*handler)(int));

// While one lives, the signals given are blocked in this thread: one sent
// meanwhile comes when it goes.
class BlockedSignals {
 public:
  explicit BlockedSignals(std::span<const int> signals);
  ~BlockedSignals();
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t old_;
};

}  // namespace platform
