// RPT01 - name and address listing: every member in ID order with name, street,
// telephone and city, state and ZIP, three printed lines a member, and the count.
// No entry screen; started by HRMENU as report 1, starts HRMENU when done.
#include "framework/console.h"
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/files.h"
#include "records/pageframe.h"
#include "records/person.h"
#include "reports/programs.h"

namespace programs {

namespace {

constexpr float LINES_PER_PAGE = 54;  // a page holds 17 members

struct Rpt01 {
  explicit Rpt01(framework::Console& console) : con(console), out(console) {}

  framework::Console& con;
  framework::Printout out;
  records::RandomFile data01, idx;
  records::ReportDate date;
  records::PageFrame frame;
  records::PersonRecord person;

  void heading() {
    records::start_page(out, frame, 21, "NAME AND ADDRESS LIST", date);
    out.at(9, "NAME").at(31, "ADDRESS").at(63, "TELEPHONE").end_line();
    out.end_line();
    frame.lines = 4;
  }

  void print_member() {
    // 1. Name, street and the telephone number; without area code the number
    //    moves right, without exchange the line is ended by the next tab stop.
    out.at(9, person.name).at(31, person.street);
    std::string area = framework::zero_pad(person.area_code, 3);
    std::string exchange = framework::zero_pad(person.exchange, 3);
    std::string number = framework::zero_pad(person.line_number, 4);
    if (area != "000")
      out.at(63, area + "-" + exchange + "-" + number).end_line();
    else if (exchange != "000")
      out.at(67, exchange + "-" + number).end_line();
    // 2. City, state and ZIP; a ZIP of 0 is left blank.
    std::string zip = framework::zero_pad(person.zip, 5);
    if (zip == "00000") zip = "     ";
    out.at(31, person.city).text("  ").text(person.state).text("  ").text(zip).end_line();
    // 3. An empty line.
    out.end_line();
  }

  void run() {
    // 1. Please wait, and the page frame from the start.
    records::show_please_wait(con);
    frame.page = frame.lines = frame.entries = 0;
    heading();
    // 2. The members in index order; an entry naming a record beyond the end of
    //    DATA01.DAT (a damaged index) ends the listing there.
    records::IndexWalk walk(idx, data01);
    while (walk.next(person)) {
      print_member();
      frame.lines += 3;
      frame.entries += 1;
      if (frame.lines > LINES_PER_PAGE) heading();
    }
    // 3. The total line.
    records::print_total_line(out, frame, 9);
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
  // 2. Print, and again for every "Y".
  for (;;) {
    report.run();
    framework::clear_screen(con);
    if (records::ask_print_another(con) == "N") break;
  }
  // 3. "N": the paper to the top of a new page, and back to the menu.
  records::leave_to_menu(con, report.out);
}

}  // namespace programs
