// An import cut short, finished before a command reads the department.
#pragma once

#include <filesystem>

#include "tools/cli/command.h"

namespace trainrec {

// An import cut short in dir (its journal left there by a stop at any moment)
// finished, or taken back, before the command reads the department; what was
// done is told on stderr. 0, or the status of p.fail when it cannot be done:
// the department is not to be read then.
int finish_cut_short_import(const cli::Parsed& p, const std::filesystem::path& dir);

}  // namespace trainrec
