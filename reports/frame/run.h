// The run of a report around its printing: "PLEASE WAIT", the closing question
// and its loop, and the way back to the menu.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "framework/console.h"
#include "framework/printout.h"
#include "platform/run_log.h"
#include "records/handoff.h"
#include "records/sortreq.h"

namespace frame {

// Whether a way out ejects the page: always (a form feed line, as at the end of
// every report), only a page begun in the printer, or never (F1 on an entry
// screen, where the paper stands at the top of a page already).
enum class Eject { ALWAYS, PAGE_BEGUN, NEVER };

// What a report's way back to the menu does.
struct WayOut {
  // Shown on row 24 until a key (keys typed before it do not answer it); none:
  // HRMENU at once.
  std::string_view message{};
  Eject eject = Eject::ALWAYS;
  std::span<const records::WorkFile> work_files{};  // removed first
};

// The one way back to the menu from a report: the work files go, the message
// stands until a key, the page is ejected as way says, then HRMENU. A message
// while the run has begun a page that is not ended yet is first printed on that
// page as "REPORT ENDED EARLY: " and the message without " - PRESS ANY KEY" (at
// most 80 columns), so that the paper says the report is not whole; a line left
// open is ended before it. Never returns.
[[noreturn]] void leave_for_menu(framework::Console& con, framework::Printout& out,
                                 const WayOut& way);

// The end of a report: a form feed line, so the paper stands at the top of a new
// page, then HRMENU. Never returns.
[[noreturn]] inline void leave_to_menu(framework::Console& con, framework::Printout& out) {
  leave_for_menu(con, out, {});
}

// What the run noted as damaged (note_damage), on row 24 with a pointer to
// trainrec check; the note is cleared. Nothing when there is none.
void tell_damage(framework::Console& con);

// Clears the screen and shows "PLEASE WAIT" at row 12, column 36, on the terminal
// at once: a report calls it before its work starts, which begins a new run.
void show_please_wait(framework::Console& con);

// "PRINT ANOTHER REPORT (Y/N) _" at row 12, column 31; "Y" or "N". Keys typed
// while the report printed are dropped first. It does not clear the screen: a
// report that asks on a clear screen clears it first. A file that changed while
// the run read it leaves for HRMENU instead (leave_if_changed); damage the run
// noted (note_damage) stands on row 24 with the question. The run is over then.
std::string ask_print_another(framework::Console& con);

// What a run of a report is for, as its entry screen asked it: the month, a range
// of dates, an evaluation, all members or one (its ID number and name); nothing
// for a report that asks nothing.
using RunFor = platform::RunFor;

// A run of the report begins: the printer notes it, with the program's name, the
// report date and what it is for, so that the pages it prints are found as one
// run, whatever their headings. print_until_no does it before every printing; a
// report without the closing question (report 8) before every list.
void begin_run(framework::Console& con, const records::ReportDate& date, const RunFor& what);

// Where the closing question stands after a run of the report.
enum class Closing {
  OVER_WAIT,       // over what the run left on the screen: its "PLEASE WAIT"
  CLEARED_SCREEN,  // on a screen cleared after the run
};

// The closing loop of every report: a run begins (begin_run, of the report date
// and what it is for) and print runs the report (showing "PLEASE WAIT" where the
// report wants it), then "PRINT ANOTHER REPORT (Y/N) _" is asked where closing
// says; "Y" begins another run. Returns on "N", and the caller leads on: to the
// menu (leave_to_menu, leave_for_menu), or back to its entry screen or form.
void print_until_no(framework::Console& con, Closing closing, const records::ReportDate& date,
                    const RunFor& what, const std::function<void()>& print);

}  // namespace frame
