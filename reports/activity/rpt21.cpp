// RPT21, report 21: monthly activity by level and category. Asks for a month and
// prints one page of the hours that all current members logged in it, added up by
// level and category. "N" to the closing question starts again with another month.
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/activity.h"
#include "records/pageframe.h"
#include "reports/activity/activity.h"
#include "reports/activity/bylevel.h"
#include "reports/programs.h"

namespace programs {

namespace {

constexpr std::string_view TITLE = "MONTHLY ACTIVITY BY LEVEL AND CATEGORY";

const framework::Form FORM_D = {
    .fields = 1,
    .texts = {{1, 1, "FORM-D"}, {1, 71, "F1 = MENU"}, {7, 31, "SELECT MONTH  __"}},
};

struct Rpt21 {
  explicit Rpt21(framework::Console& console) : con(console) {}
  framework::Console& con;
  framework::Printout out{con};
  activity::ActivityFiles files;
  int month = 0;  // 1..12
  int slot = 0;   // the month slot of the month: July is 1
  activity::LevelTable hours{};
  activity::GroupWalk walk;
  records::PageFrame frame;  // page number and first-page flag
};

// Steps 2 and 3: the entry screen and its month field. F1 leaves the program;
// Backspace at the start, "-" or another function key asks for the month again.
void enter_month(Rpt21& r) {
  framework::paint_form(r.con, FORM_D);
  do {
    r.con.field_no = 1;
    activity::enter_month(r.con, r.month);
    if (r.con.exit_code == framework::EXIT_F1) records::leave_to_menu(r.con, r.out);
  } while (r.con.exit_code != framework::EXIT_ACCEPTED);
  r.slot = records::month_slot(r.month);
}

// Step 5: every member who is not deleted adds the month's hours, group by group in
// the order of DATA02.DAT.
void accumulate(Rpt21& r) {
  r.walk.first_slot = r.walk.last_slot = r.slot;
  activity::for_each_member_group(r.con, r.out, r.files, r.walk, "INVALID ID NUMBER", [&] {
    for (int level = 1; level <= 3; ++level)
      for (int c = 1; c <= 28; ++c)
        r.hours[level - 1][c - 1] += activity::group_hours(r.walk, level, c, r.slot);
  });
}

// Step 6: the one page. Heading: title, empty line, the month, empty line; two
// empty lines; four groups of seven categories, each with three level lines
// followed by two empty lines; the totals line and one empty line.
void print_report(Rpt21& r) {
  framework::Printout& out = r.out;
  r.frame.page = 0;

  activity::start_activity_page(out, r.frame, TITLE, r.files.date);
  out.empty_lines(1);
  out.at(15, "FOR MONTH OF ").text(activity::month_name(r.month)).end_line();
  out.empty_lines(1);

  out.empty_lines(2);
  std::array<float, 3> totals{};
  activity::print_body(out, r.files, [&](int group, int level) {
    std::array<float, 7> hours = activity::group_figures(r.hours[level - 1], group);
    for (float h : hours) totals[level - 1] += h;
    activity::print_level_name(out, level);
    activity::print_hours(out, hours);
    out.end_line().empty_lines(2);
  });
  activity::print_hours_totals(out, totals);
  out.empty_lines(1);
}

}  // namespace

void rpt21(framework::Console& con) {
  Rpt21 r(con);
  // 1. Start-up: files, index entry count, category codes, report date.
  framework::setup_function_keys(con);
  activity::start_up(con, r.files, false);
  for (;;) {
    // 2-3. The month.
    enter_month(r);
    // 4. The wait.
    records::show_please_wait(con);
    // 5. The month's hours of every member.
    accumulate(r);
    // 6-7. The page, and again on "Y" as a complete further copy, written over
    // "PLEASE WAIT" without clearing the screen.
    do {
      print_report(r);
    } while (records::ask_print_another(con) == "Y");
    // "N": another month, from zero.
    r.hours = {};
  }
}

}  // namespace programs
