// The hand-off file and the page frame of the reports.
#include "records/pageframe.h"

#include <cstdio>
#include <fstream>

namespace records {

namespace {
constexpr const char* HANDOFF_FILE = "HDRREC.DAT";
}

ReportDate parse_report_date(std::string_view line) {
  ReportDate date;
  std::string* fields[3] = {&date.month, &date.day, &date.year};
  std::size_t at = 0;
  for (std::string* field : fields) {
    std::size_t open = line.find('"', at);
    if (open == std::string_view::npos) break;
    std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) break;
    field->assign(line.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return date;
}

ReportDate peek_report_date() {
  ReportDate date;
  std::ifstream in(HANDOFF_FILE, std::ios::binary);
  if (!in) return date;  // started by hand: the report prints without a date
  std::string line;
  std::getline(in, line);
  return parse_report_date(line);
}

void delete_report_date() { std::remove(HANDOFF_FILE); }

ReportDate read_report_date() {
  ReportDate date = peek_report_date();
  delete_report_date();
  return date;
}

void start_page(framework::Printout& out, PageFrame& frame, int title_column,
                std::string_view title, const ReportDate& date) {
  if (frame.first_page_done) out.form_feed();
  frame.first_page_done = true;
  out.end_line();
  frame.page += 1;
  out.at(title_column, title).at(60, date.dashed()).at(70, "PAGE").at(75, frame.page, "####");
  out.end_line();
  out.end_line();
}

void print_total_line(framework::Printout& out, const PageFrame& frame, int column) {
  out.end_line();
  out.at(column, frame.entries, "####").at(column + 5, "- TOTAL").end_line();
}

void leave_to_menu(framework::Console& con, framework::Printout& out) {
  out.form_feed();
  framework::start_menu(con);
}

void show_please_wait(framework::Console& con) {
  framework::clear_screen(con);
  framework::show_at(con, 12, 36, "PLEASE WAIT");
  con.screen.refresh();  // on the terminal before the work starts
}

std::string ask_print_another(framework::Console& con) {
  // Only a key pressed after the question answers it: what was printed is sent
  // on, then the keys typed while the report printed are dropped.
  framework::flush_printer(con);
  con.keyboard.drop_typed_keys();
  return framework::ask_yes_no(con, 12, 31, "PRINT ANOTHER REPORT (Y/N) _");
}

}  // namespace records
