// RPT25, report 25: annual activity by level and category. Has no entry screen:
// prints at once one page of the hours that all current members logged in the
// twelve months of the record year, added up by level and category.
#include "framework/printout.h"
#include "records/pageframe.h"
#include "reports/activity/activity.h"
#include "reports/activity/bylevel.h"
#include "reports/programs.h"

namespace programs {

namespace {

constexpr std::string_view TITLE = "ANNUAL ACTIVITY BY LEVEL AND CATEGORY";

struct Rpt25 {
  explicit Rpt25(framework::Console& console) : con(console) {}
  framework::Console& con;
  framework::Printout out{con};
  activity::ActivityFiles files;
  activity::LevelTable hours{};
  activity::GroupWalk walk;
  records::PageFrame frame;  // page number and first-page flag
};

// Step 3: every member who is not deleted adds the hours of all twelve month slots
// (July to June), group by group in the order of DATA02.DAT.
void accumulate(Rpt25& r) {
  activity::for_each_member_group(r.con, r.out, r.files, r.walk, "INVALID ID NO",
                                  [&] { activity::add_twelve_months(r.walk, r.hours); });
}

// Step 4: the one page. Heading: title and three empty lines; one empty line;
// four groups of seven categories, each with three level lines followed by two
// empty lines; the totals line.
void print_report(Rpt25& r) {
  framework::Printout& out = r.out;
  r.frame.page = 0;

  activity::start_activity_page(out, r.frame, TITLE, r.files.date);
  out.empty_lines(3);

  out.empty_lines(1);
  std::array<float, 3> totals{};
  activity::print_body(out, r.files, [&](int group, int level) {
    std::array<float, 7> hours = activity::group_figures(r.hours[level - 1], group);
    for (float h : hours) totals[level - 1] += h;
    activity::print_level_name(out, level);
    activity::print_hours(out, hours);
    out.end_line().empty_lines(2);
  });
  activity::print_hours_totals(out, totals);
}

}  // namespace

void rpt25(framework::Console& con) {
  Rpt25 r(con);
  // 1. Start-up: files, index entry count, category codes, report date.
  framework::setup_function_keys(con);
  activity::start_up(con, r.files, false);
  // 2. The wait.
  records::show_please_wait(con);
  // 3. The year's hours of every member.
  accumulate(r);
  // 4-5. The page, and again on "Y" as a complete further copy, written over
  // "PLEASE WAIT" without clearing the screen.
  do {
    print_report(r);
  } while (records::ask_print_another(con) == "Y");
  // 6. "N": back to the menu.
  records::leave_to_menu(con, r.out);
}

}  // namespace programs
