// The end of a program by a signal: the printer's bytes written, the terminal
// restored, and the process ended by the signal that came.
#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace platform {

namespace {

// Signals that come from outside at any moment and end the process by default.
// Raw mode keeps the keyboard from raising SIGINT and SIGQUIT; these come from
// kill, a closed terminal window (SIGHUP), a timer or a pipe.
constexpr int ASYNC_SIGNALS[] = {SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,
                                 SIGUSR2,   SIGALRM, SIGPIPE, SIGPOLL, SIGPROF,
                                 SIGVTALRM, SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT};
// Faults, raised by the instruction that ran: they cannot wait.
constexpr int FAULT_SIGNALS[] = {SIGBUS, SIGSEGV, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

volatile std::sig_atomic_t holds = 0;    // SignalHold objects alive
volatile std::sig_atomic_t pending = 0;  // a signal that came while held
volatile std::sig_atomic_t ending = 0;   // the end has begun
void (*volatile printer_rescue)() = nullptr;
void (*volatile terminal_rescue)() = nullptr;
const char* const* volatile removed_at_end = nullptr;

[[noreturn]] void die_by(int sig) {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);  // a signal whose default is to be ignored or to stop
}

[[noreturn]] void end_by(int sig, bool printer_fit) {
  ending = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (printer_fit && printer_rescue != nullptr) printer_rescue();
  if (terminal_rescue != nullptr) terminal_rescue();
  for (const char* const* name = removed_at_end; name != nullptr && *name != nullptr; ++name)
    unlink(*name);
  die_by(sig);
}

extern "C" void on_ending_signal(int sig) {
  if (ending) return;  // already on the way out
  if (holds > 0) {
    pending = sig;
    return;
  }
  end_by(sig, true);
}

extern "C" void on_fault(int sig) {
  if (ending) die_by(sig);  // a fault while ending: no second try
  end_by(sig, holds == 0);
}

void install(int sig, void (*handler)(int), const sigset_t& mask) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_mask = mask;
  sa.sa_flags = 0;  // no SA_RESTART: a wait for a key comes back to look
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void catch_ending_signals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // An ending signal does not interrupt the handling of another.
  sigset_t mask;
  sigemptyset(&mask);
  for (int sig : ASYNC_SIGNALS) sigaddset(&mask, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&mask, sig);
  for (int sig : ASYNC_SIGNALS) install(sig, on_ending_signal, mask);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, on_ending_signal, mask);
  for (int sig : FAULT_SIGNALS) install(sig, on_fault, mask);
}

void set_printer_rescue(void (*rescue)()) { printer_rescue = rescue; }
void set_terminal_rescue(void (*rescue)()) { terminal_rescue = rescue; }
void set_removed_at_end(const char* const* names) { removed_at_end = names; }

SignalHold::SignalHold() {
  holds = holds + 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

SignalHold::~SignalHold() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  holds = holds - 1;
  if (holds == 0 && pending != 0 && !ending) end_by(pending, true);
}

void catch_unless_ignored(std::span<const int> signals, void (*handler)(int)) {
  for (int signal : signals) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction on {};
    on.sa_handler = handler;
    sigemptyset(&on.sa_mask);
    for (int other : signals) sigaddset(&on.sa_mask, other);
    sigaction(signal, &on, nullptr);
  }
}

BlockedSignals::BlockedSignals(std::span<const int> signals) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal : signals) sigaddset(&blocked, signal);
  sigprocmask(SIG_BLOCK, &blocked, &old_);
}

BlockedSignals::~BlockedSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace platform
