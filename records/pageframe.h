// The hand-off file HDRREC.DAT and the page frame that every report prints with.
#pragma once

#include <functional>
#include <string>

#include "framework/console.h"
#include "framework/forms.h"
#include "framework/printout.h"

namespace records {

// The report date handed over by the menu, as three texts of two characters (or
// empty when the menu never accepted that part).
struct ReportDate {
  std::string month, day, year;
  std::string dashed() const { return month + "-" + day + "-" + year; }  // 03-15-85
};

// Reads HDRREC.DAT and deletes it. A missing or unreadable file gives an empty
// date: the report prints without one.
ReportDate read_report_date();
// Reads HDRREC.DAT and leaves it on disk, for a report that comes back to its
// printing phase until the operator leaves it; delete_report_date then removes it.
ReportDate peek_report_date();
void delete_report_date();

// Parses the one line of HDRREC.DAT.
ReportDate parse_report_date(std::string_view line);

// Page-frame state of one run of a report.
struct PageFrame {
  float page = 0;
  float lines = 0;
  float entries = 0;
  bool first_page_done = false;  // lives as long as the program
};

// The start of every page: a form feed line on every page but the program's
// first, and the page number one up. Count is what the report keeps its page
// number in (a single-precision value, or a 16-bit integer); the heading follows.
template <typename Count>
void begin_page(framework::Printout& out, bool& first_page_done, Count& page) {
  if (first_page_done) out.form_feed();
  first_page_done = true;
  page += 1;
}
inline void begin_page(framework::Printout& out, PageFrame& frame) {
  begin_page(out, frame.first_page_done, frame.page);
}

// The top of a page: begin_page, an empty line, the title at title_column with
// the date at 60, "PAGE" at 70 and the page number "####" at 75, and the empty
// line under it. The caller then prints its column headings and the empty line
// after them, and sets the line counter.
void start_page(framework::Printout& out, PageFrame& frame, int title_column,
                std::string_view title, const ReportDate& date);

// An empty line, then the entry count "####" at column and "- TOTAL" at column + 5.
void print_total_line(framework::Printout& out, const PageFrame& frame, int column);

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

}  // namespace records
