// RPT01 - name and address listing: every member in ID order with name, street,
// telephone and city, state and ZIP, three printed lines a member, and the count.
// No entry screen; started by HRMENU as report 1, starts HRMENU when done.
#include "framework/console.h"
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/person.h"
#include "reports/frame/page.h"
#include "reports/frame/report.h"
#include "reports/frame/run.h"
#include "reports/personnel/personnel.h"
#include "reports/programs.h"

namespace programs {

namespace {

struct Rpt01 : frame::ReportRun {
  using ReportRun::ReportRun;
  records::RandomFile data01, idx;
  frame::PageFrame frame;
  records::PersonRecord person;

  void heading() {
    frame::start_page(out, frame, 21, "NAME AND ADDRESS LIST", date);
    out.at(9, "NAME").at(31, "ADDRESS").at(63, "TELEPHONE").end_line();
    out.end_line();
    frame.lines = 4;
  }

  void run() {
    // 1. Please wait, and the page frame from the start.
    frame::show_please_wait(con);
    frame.page = frame.lines = frame.entries = 0;
    heading();
    // 2. The members in index order; an entry naming a record beyond the end of
    //    DATA01.DAT (a damaged index) ends the listing there.
    records::IndexWalk walk(con, idx, data01);
    while (walk.next(person)) {
      personnel::print_address_entry(out, person);
      frame.lines += 3;
      frame.entries += 1;
      if (frame.lines > personnel::PAGE_LIMIT) heading();  // 17 members a page
    }
    // 3. The total line.
    frame::print_total_line(out, frame, 9);
  }
};

}  // namespace

void rpt01(framework::Console& con) {
  // 1. Start-up; the files, and the date handed over by the menu.
  framework::setup_function_keys(con);
  Rpt01 report(con);
  records::open_data_file(con, report.data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::open_data_file(con, report.idx, "DATA01.IDX", records::INDEX_LENGTH);
  report.date = records::read_report_date();
  // 2. Print, and again for every "Y", asked on a cleared screen.
  frame::print_until_no(con, frame::Closing::CLEARED_SCREEN, report.date, {},
                        [&] { report.run(); });
  // 3. "N": the paper to the top of a new page, and back to the menu.
  frame::leave_to_menu(con, report.out);
}

}  // namespace programs
