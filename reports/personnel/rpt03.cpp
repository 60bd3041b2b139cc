// RPT03 - selected information list: every member in ID order on one line, with
// social security number, appointment and birth dates, assignment and driver's
// licence number. No entry screen; started by HRMENU as report 3, starts HRMENU
// when done.
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/person.h"
#include "reports/frame/page.h"
#include "reports/personnel/linelist.h"
#include "reports/programs.h"

namespace programs {

namespace {

struct Rpt03 {
  explicit Rpt03(framework::Console& con) : list(con, {.total_column = 5}) {
    list.heading = [this] { heading(); };
  }
  linelist::LineList list;

  // Title, two lines of column headings; the heading counts 5 lines, so a page
  // holds 50 members.
  void heading() {
    framework::Printout& out = list.out;
    frame::start_page(out, list.frame, 19, "SELECTED INFORMATION LIST", list.date);
    out.at(26, "SOCIAL").at(39, "DATE").at(50, "BIRTH   CURR     DRIVER'S").end_line();
    out.at(5, "NAME").at(26, "SECURITY #   APPOINTED  DATE   ASSIGN").at(67, "LICENSE #");
    out.end_line();
    out.end_line();
    list.frame.lines = 5;
  }

  // A blank social security number shows as 000-00-0000.
  bool print_member(const records::PersonRecord& p) {
    framework::Printout& out = list.out;
    out.at(5, p.name);
    out.at(26, p.ssn_text());
    out.at(39, framework::date_text(p.appointed_date)).at(49, framework::date_text(p.birth_date));
    out.at(58, p.assignment).at(64, p.licence).end_line();
    return true;
  }
};

}  // namespace

void rpt03(framework::Console& con) {
  // 1. Start-up.
  framework::setup_function_keys(con);
  Rpt03 report(con);
  // 2. Every listed member, again for every "Y"; "N" back to the menu.
  linelist::print_in_id_order(
      report.list, [&](const records::PersonRecord& p) { return report.print_member(p); });
}

}  // namespace programs
