// RPT01 - name and address listing: every member in ID order with name, street,
// telephone and city, state and ZIP, three printed lines a member, and the count.
// No entry screen; started by HRMENU as report 1, starts HRMENU when done.
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/person.h"
#include "reports/frame/page.h"
#include "reports/personnel/linelist.h"
#include "reports/personnel/personnel.h"
#include "reports/programs.h"

namespace programs {

namespace {

struct Rpt01 {
  explicit Rpt01(framework::Console& con) : list(con, {.total_column = 9, .entry_lines = 3}) {
    list.heading = [this] { heading(); };
  }
  linelist::LineList list;

  // The heading counts 4 lines, so a page holds 17 members.
  void heading() {
    framework::Printout& out = list.out;
    frame::start_page(out, list.frame, 21, "NAME AND ADDRESS LIST", list.date);
    out.at(9, "NAME").at(31, "ADDRESS").at(63, "TELEPHONE").end_line();
    out.end_line();
    list.frame.lines = 4;
  }
};

}  // namespace

void rpt01(framework::Console& con) {
  // 1. Start-up.
  framework::setup_function_keys(con);
  Rpt01 report(con);
  // 2. Every listed member, again for every "Y"; "N" back to the menu.
  linelist::print_in_id_order(report.list, [&](const records::PersonRecord& p) {
    personnel::print_address_entry(report.list.out, p);
    return true;
  });
}

}  // namespace programs
