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

// The top of a page: a form feed line on every page but the program's first, an
// empty line, the title at title_column with the date at 60, "PAGE" at 70 and the
// page number "####" at 75, and the empty line under it. The caller then prints
// its column headings and the empty line after them, and sets the line counter.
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

// Where the closing question stands: on a cleared screen, or over what the run
// left there ("PLEASE WAIT", which the question covers).
enum class Question { ON_CLEARED_SCREEN, OVER_THE_RUN };

// Runs print and asks "PRINT ANOTHER REPORT (Y/N) _", as many times as the answer
// is "Y". Returns on "N".
void print_until_no(framework::Console& con, const std::function<void()>& print,
                    Question where = Question::ON_CLEARED_SCREEN);

}  // namespace records
