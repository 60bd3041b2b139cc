// RPT11 - EMS call list: in ID order, one line each, the members who hold an EMS
// certification, with telephone, certification number, assignment, expiration
// date and level. No entry screen; started by HRMENU as report 11, starts HRMENU
// when done.
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/person.h"
#include "reports/frame/page.h"
#include "reports/personnel/linelist.h"
#include "reports/programs.h"

namespace programs {

namespace {

struct Rpt11 {
  explicit Rpt11(framework::Console& con) : list(con, {.total_column = 9}) {
    list.heading = [this] { heading(); };
  }
  linelist::LineList list;

  // The heading counts 4 lines, so a page holds 51 members.
  void heading() {
    framework::Printout& out = list.out;
    frame::start_page(out, list.frame, 24, "E.M.S. CALL LIST", list.date);
    out.at(9, "NAME").at(31, "TELEPHONE").at(45, "CERT NO.").at(55, "ASSIGN");
    out.at(64, "EXP DATE").at(75, "TYPE").end_line();
    out.end_line();
    list.frame.lines = 4;
  }

  // A member without an EMS certification is left out. The telephone always
  // shows all three parts.
  bool print_member(const records::PersonRecord& p) {
    if (!p.holds_ems()) return false;
    framework::Printout& out = list.out;
    out.at(9, p.name);
    out.at(31, p.telephone());
    out.at(45, p.ems_number).at(56, p.assignment).at(64, framework::date_text(p.ems_expires));
    out.at(75, p.ems_level).end_line();
    return true;
  }
};

}  // namespace

void rpt11(framework::Console& con) {
  // 1. Start-up.
  framework::setup_function_keys(con);
  Rpt11 report(con);
  // 2. The certified members, again for every "Y"; "N" back to the menu.
  linelist::print_in_id_order(
      report.list, [&](const records::PersonRecord& p) { return report.print_member(p); });
}

}  // namespace programs
