// The real run of a program: the terminal, PRINTER.TXT and the exec starter, with
// what was printed written out and the terminal restored on every way out.
#include "framework/runner.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "platform/real.h"
#include "platform/suite_lock.h"

namespace framework {

void finish_suite() { throw ProgramEnded{.next = "", .finished = true}; }

int run_real_program(ProgramFunction program, std::string_view name) {
  // Before anything of the program runs: a second run in the directory would take
  // the first one's hand-off and work files.
  const platform::SuiteLock lock = platform::lock_suite_directory();
  platform::CursesTerminal terminal;
  if (!terminal.begin()) return 1;
  platform::FilePrinter printer;
  platform::ExecStarter starter(terminal, printer);
  Console con{terminal, terminal, printer, starter, name};
  // The printed bytes go out before the terminal is given back.
  auto finish = [&] {
    printer.flush();
    terminal.end();
  };
  if (!lock.held) {
    try {
      show_message(con, lock.message);
      con.keyboard.drop_typed_keys();
      wait_key(con);
    } catch (const std::exception&) {  // F1 on a terminal too small for the message
    }
    finish();
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, lock.why.c_str());
    return 1;
  }
  return run_program(con, program, finish);
}

int run_program(Console& con, ProgramFunction program, const std::function<void()>& finish) {
  // The same leaving as a way back to the menu: a report's work files go.
  auto leave = [&] {
    if (con.leaving) std::exchange(con.leaving, nullptr)();
  };
  try {
    program(con);
  } catch (const ProgramEnded& ended) {
    if (ended.next.empty()) leave();  // none started: nothing goes on with the files
    finish();
    return ended.finished || !ended.next.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    leave();
    if (con.ending) std::exchange(con.ending, nullptr)();
    finish();
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, e.what());
    return 1;
  }
  // A program function ends by starting another program; coming back is a fault.
  leave();
  finish();
  std::fprintf(stderr, "%s: the program ended without starting another\n",
               program_invocation_short_name);
  return 1;
}

}  // namespace framework
