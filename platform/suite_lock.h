// One run of the suite a data directory. Two runs in one directory would share the
// hand-off file, the sort request and the work files and spoil each other's
// reports, so the first program of a run locks the data directory and
// REPORTS.LCK in it, and every program it starts keeps those locks: their
// descriptors survive the start of the next program, and the kernel drops the
// locks when the last program of the run ends, however it ends. Nothing is left
// to clean up by hand, and nothing done to REPORTS.LCK during a run (removed,
// given a second name, replaced) lets a second run in or stops the first.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* SUITE_LOCK_FILE = "REPORTS.LCK";
inline constexpr std::string_view SUITE_IN_USE =
    "REPORTS ARE IN USE IN THIS DIRECTORY - PRESS ANY KEY";

struct SuiteLock {
  bool held = false;
  std::string message;  // for row 24 when not held
  std::string why;      // for stderr when not held, after the program's name
};

// Takes the lock of the current directory for this process and the programs it
// starts, or finds it already held by descriptors inherited from the program
// that started this one. Not held: another run has it, or, for a program that
// does not inherit the directory's lock, REPORTS.LCK is not a plain file of one
// name (a link is never followed; a second name is told with its name and the
// way out) or cannot be opened. A refused program holds no lock afterwards.
SuiteLock lock_suite_directory();

}  // namespace platform
