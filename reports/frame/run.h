// The run of a report around its printing: "PLEASE WAIT", the closing question
// and its loop, and the way back to the menu.
#pragma once

#include <functional>
#include <string>

#include "framework/console.h"
#include "framework/printout.h"

namespace frame {

// The end of a report: a form feed line, so the paper stands at the top of a new
// page, then HRMENU. Never returns.
[[noreturn]] void leave_to_menu(framework::Console& con, framework::Printout& out);

// Clears the screen and shows "PLEASE WAIT" at row 12, column 36, on the terminal
// at once: a report calls it before its work starts.
void show_please_wait(framework::Console& con);

// "PRINT ANOTHER REPORT (Y/N) _" at row 12, column 31; "Y" or "N". Keys typed
// while the report printed are dropped first. It does not clear the screen: a
// report that asks on a clear screen clears it first. A file that changed while
// the run read it leaves for HRMENU instead (leave_if_changed); damage the run
// noted (note_damage) stands on row 24 with the question.
std::string ask_print_another(framework::Console& con);

// Where the closing question stands after a run of the report.
enum class Closing {
  OVER_WAIT,       // over what the run left on the screen: its "PLEASE WAIT"
  CLEARED_SCREEN,  // on a screen cleared after the run
};

// The closing loop of every report: print runs the report (showing "PLEASE WAIT"
// where the report wants it), then "PRINT ANOTHER REPORT (Y/N) _" is asked where
// closing says; "Y" runs it again. Returns on "N", and the caller leads on: to
// the menu (leave_to_menu), or back to its entry screen or form.
void print_until_no(framework::Console& con, Closing closing, const std::function<void()>& print);

}  // namespace frame
