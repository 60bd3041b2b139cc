// Runs a program function over the real terminal, printer and starter.
#pragma once

#include <functional>
#include <string_view>

#include "framework/console.h"

namespace framework {

using ProgramFunction = void (*)(Console&);

// Sets up the terminal, runs the program (started by the name name) and restores
// the terminal on every way out. Returns the process exit status.
int run_real_program(ProgramFunction program, std::string_view name);

// Runs the program over con and returns the exit status: 0 when it started
// another program or the operator left the suite, 1 otherwise. Every way out but
// the start of another program runs the program's leaving (con.leaving) first, a
// raise out of the program too (F1 on a terminal too small, a keyboard that can
// no longer be read), which also runs con.ending and is then told on stderr after
// the program's name.
// finish runs on every way out, before anything is told.
int run_program(Console& con, ProgramFunction program, const std::function<void()>& finish);

}  // namespace framework
