// RPT26, report 26: annual activity by level and category with rates. As RPT25,
// and the hours are also priced: each month's hours at the member's rate for that
// month, every month's amount rounded to the cent before it is added.
#include "framework/printout.h"
#include "records/pageframe.h"
#include "records/params.h"
#include "reports/activity/activity.h"
#include "reports/activity/bylevel.h"
#include "reports/programs.h"

namespace programs {

namespace {

constexpr std::string_view TITLE = "ANNUAL ACTIVITY BY LEVEL AND CATEGORY";

struct Rpt26 {
  explicit Rpt26(framework::Console& console) : con(console) {}
  framework::Console& con;
  framework::Printout out{con};
  activity::ActivityFiles files;
  activity::LevelTable hours{};
  activity::LevelTable amounts{};
  records::RatesRecord rates;
  activity::GroupWalk walk;
  records::PageFrame frame;  // page number and first-page flag
};

// Step 3: every member who is not deleted adds the hours of all twelve month slots
// (July to June), and each slot's amount at the member's rate of that slot, group
// by group in the order of DATA02.DAT.
void accumulate(Rpt26& r) {
  activity::for_each_member_group(r.con, r.out, r.files, r.walk, "INVALID ID NO", [&] {
    records::read_needed_rates(r.con, r.files.data05, r.walk.person, r.rates);
    activity::for_each_logged(r.walk, [&](int level, int category, int slot, float hours) {
      r.hours[level - 1][category - 1] += hours;
      r.amounts[level - 1][category - 1] +=
          activity::amount_in_cents(hours, r.rates.rates[slot - 1]);
    });
  });
}

// Step 4: the one page. Heading: title and three empty lines; one empty line;
// four groups of seven categories, each with three level lines, each followed by
// its amounts line ("#####.##") and one empty line; the hours totals line and the
// amount totals line.
void print_report(Rpt26& r) {
  framework::Printout& out = r.out;
  r.frame.page = 0;

  activity::start_activity_page(out, r.frame, TITLE, r.files.date);
  out.empty_lines(3);

  out.empty_lines(1);
  std::array<float, 3> totals{};
  std::array<float, 3> amount_totals{};
  activity::print_body(out, r.files, [&](int group, int level) {
    std::array<float, 7> hours = activity::group_figures(r.hours[level - 1], group);
    for (float h : hours) totals[level - 1] += h;
    activity::print_level_name(out, level);
    activity::print_hours(out, hours);
    std::array<float, 7> amounts = activity::group_figures(r.amounts[level - 1], group);
    for (float a : amounts) amount_totals[level - 1] += a;
    activity::print_amounts(out, amounts, "#####.##");
    out.end_line().empty_lines(1);
  });
  activity::print_hours_totals(out, totals);
  activity::print_amount_totals(out, amount_totals);
  out.end_line();
}

}  // namespace

void rpt26(framework::Console& con) {
  Rpt26 r(con);
  // 1. Start-up: files, index entry count, category codes, report date.
  framework::setup_function_keys(con);
  activity::start_up(con, r.files, true);
  // 2. The wait.
  records::show_please_wait(con);
  // 3. The year's hours and amounts of every member.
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
