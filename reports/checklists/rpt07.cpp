// RPT07, report 7: the manual check list. Every current member in ID order whose
// record does not say that the manual was issued, with the date appointed, and
// the count. No entry screen; "N" to the closing question leads back to HRMENU.
#include "framework/printout.h"
#include "records/handoff.h"
#include "reports/checklists/checklist.h"
#include "reports/frame/page.h"
#include "reports/frame/report.h"
#include "reports/frame/run.h"
#include "reports/programs.h"

namespace programs {

namespace {

struct Rpt07 : frame::ReportRun {
  using ReportRun::ReportRun;
  checklists::MemberFiles files;
  frame::PageFrame frame;
  checklists::ListPrinter list{out, frame, [this] { heading(); }};

  // The top of a page; a page holds 49 members.
  void heading() {
    frame::start_page(out, frame, 22, "CHECK LIST - MANUAL", date);
    checklists::print_as_of(out, date, "THE RECORDS OF THE FOLLOWING PERSON(S) INDICATE THAT A");
    out.at(7, "MANUAL HAS NOT BEEN ISSUED:").end_line();
    out.end_line();
    out.at(9, "NAME").at(31, "DATE APPOINTED").end_line();
    out.end_line();
    frame.lines = 6;
  }

  // The wait, and the list over the whole index. A flag that is
  // blank or anything but "Y" counts as not issued.
  void print_list() {
    frame::show_please_wait(con);
    checklists::list_members(
        list, out, files, [](const records::PersonRecord& p) { return p.manual_issued != "Y"; },
        [&](const records::PersonRecord& p) {
          out.at(9, p.name).at(34, framework::date_text(p.appointed_date));
        });
  }
};

}  // namespace

void rpt07(framework::Console& con) {
  // 1. Start-up: the files, and the date handed over by the menu.
  framework::setup_function_keys(con);
  Rpt07 r(con);
  checklists::open_member_files(con, r.files);
  r.date = records::read_report_date();
  // 2. The list, and a complete further copy for every "Y"; the question is
  // written over "PLEASE WAIT".
  frame::print_until_no(con, frame::Closing::OVER_WAIT, r.date, {}, [&] { r.print_list(); });
  // 3. "N": the last page ejected, and back to the menu.
  frame::leave_to_menu(con, r.out);
}

}  // namespace programs
