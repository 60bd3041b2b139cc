// What the eight activity reports share: their start-up, the category heading
// and number texts, month names, the month field, and the pieces of the page
// (title and period lines, group headings, level lines and totals lines). The
// by-individual and the by-level reports are each built once on these pieces
// (byindividual.h, bylevel.h); a report's source names what makes it itself.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/console.h"
#include "framework/printout.h"
#include "records/activity.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/params.h"
#include "records/person.h"
#include "reports/frame/page.h"
#include "reports/frame/run.h"

namespace activity {

inline constexpr std::array<std::string_view, 3> LEVEL_NAMES = {"LEVEL I", "LEVEL II", "LEVEL III"};
inline constexpr std::array<std::string_view, 4> CATEGORY_NUMBER_TEXTS = {
    " 1        2        3        4        5        6        7",
    " 8        9       10       11       12       13       14",
    "15       16       17       18       19       20       21",
    "22       23       24       25       26       27       28"};

// The figures a report takes: one chosen month's, or the twelve months of the
// record year added up.
enum class Period { MONTHLY, ANNUAL };

// The month's name, "JANUARY" for 1; empty for anything else.
std::string_view month_name(int month);

// The seven codes of each group of categories joined by five blanks.
std::array<std::string, 4> category_heading_texts(const records::ParamsRecord& params);

// The files and start-up values every activity report works with.
struct ActivityFiles {
  records::RandomFile data01, idx, data02, data05;
  int16_t entry_count = 0;
  std::array<std::string, 4> heading_texts;
  records::ReportDate date;
};

// What a run of every activity report works with.
struct ActivityRun {
  explicit ActivityRun(framework::Console& console) : con(console) {}
  framework::Console& con;
  framework::Printout out{con};
  ActivityFiles files;
  int month = 0;                       // 1..12, a monthly report's
  int first_slot = 1, last_slot = 12;  // the month slots added up: July is 1
  records::RatesRecord rates;          // the member's, by month slot
  frame::PageFrame frame;            // page number and first-page flag
};

// The shared start-up: the function keys; opens DATA01.DAT, DATA01.IDX,
// DATA02.DAT and, for the rate reports, DATA05.DAT; takes the entry count from
// EODCTL.DAT and the category codes from DATA00.DAT; reads and deletes the
// hand-off file. A missing file ends the program with a message and a return to
// HRMENU.
void start_up(framework::Console& con, ActivityFiles& files, bool rate_report);

// The month field at row 7, column 45. It is asked again until a month is chosen
// ("-" and the function keys other than F1 choose none), unless F1 or Backspace
// ends it (exit_code tells). The chosen month's name is shown at row 7, column 51
// over any name shown before.
void enter_month(framework::Console& con, int& month);

// The start of every page: a form feed when a page was printed before in the
// program's life, the page number counted on, and the title line: title at 11,
// "DATE " and the date at 58, "PAGE " and the page number "###" at 73.
void start_activity_page(framework::Printout& out, frame::PageFrame& frame,
                         std::string_view title, const records::ReportDate& date);

// The lines under the title line: for a month an empty line, "FOR MONTH OF " and
// the month's name at 15, and an empty line; for the year three empty lines.
void print_period_lines(framework::Printout& out, Period period, int month);

// The body of a page, three levels by 28 categories: for each group of seven
// categories its heading (its code text at 17, its number text at 18 on the next
// line, an empty line), its three level lines and an empty line.
// level_line(group, level) prints a level line and the lines under it.
void print_group_heading(framework::Printout& out, const ActivityFiles& files, int group);
template <typename LevelLine>
void print_body(framework::Printout& out, const ActivityFiles& files, LevelLine level_line) {
  for (int group = 1; group <= 4; ++group) {
    print_group_heading(out, files, group);
    for (int level = 1; level <= 3; ++level) level_line(group, level);
    out.empty_lines(1);
  }
}

// The first category of group g (1..4): 1, 8, 15, 22.
inline int first_category(int group) { return 7 * (group - 1) + 1; }

// The level name at column 4, the line left open.
void print_level_name(framework::Printout& out, int level);

// The rest of a level line: seven hours at columns 15, 24, ... 69 in "####.#",
// then two empty lines. With an amount mask (the rate reports) the seven amounts
// under them instead, at columns 14, 23, ... 68 in the mask (its tab stop ends
// the hours line), then one empty line.
void print_level_figures(framework::Printout& out, const std::array<float, 7>& hours,
                         const std::array<float, 7>& amounts, std::string_view amount_mask);

// "TOTALS - LEVEL I" and the three hours totals, the line ended; for a rate
// report (an amount mask) then the three amount totals at 21, 44 and 69 in
// "###,###.##", that line left open.
void print_totals(framework::Printout& out, const std::array<float, 3>& hours,
                  const std::array<float, 3>& amounts, std::string_view amount_mask);

}  // namespace activity
