// Runs a program function over the real terminal, printer and starter.
#pragma once

#include "framework/console.h"

namespace framework {

using ProgramFunction = void (*)(Console&);

// Sets up the terminal, runs the program and restores the terminal on every way
// out. Returns the process exit status.
int run_real_program(ProgramFunction program);

}  // namespace framework
