// "PLEASE WAIT", the closing question and its loop, and the way back to the menu.
#include "reports/frame/run.h"

#include <algorithm>

#include "framework/forms.h"
#include "records/files.h"

namespace frame {

namespace {

constexpr std::string_view PRESS_ANY_KEY = " - PRESS ANY KEY";

// The run is over: a way out from here leaves its pages as they are.
void end_run(framework::Console& con) { con.report_way_out = nullptr; }

// "REPORT ENDED EARLY: " and the message without " - PRESS ANY KEY", at most 80
// columns.
std::string ended_early_line(std::string_view message) {
  if (message.ends_with(PRESS_ANY_KEY)) message.remove_suffix(PRESS_ANY_KEY.size());
  std::string line = "REPORT ENDED EARLY: " + std::string(message);
  line.resize(std::min<std::size_t>(line.size(), 80));
  return line;
}

// The line of a report cut short, on the run's page when it is not ended yet: an
// open line is ended first.
void print_ended_early(framework::Console& con, framework::Printout& out,
                       std::string_view message) {
  framework::flush_printer(con);  // so that the printer tells whether the page ended
  if (!con.page_open) return;
  if (out.column() > 1) out.end_line();
  out.text(ended_early_line(message)).end_line();
}

}  // namespace

void leave_for_menu(framework::Console& con, framework::Printout& out, const WayOut& way) {
  for (records::WorkFile file : way.work_files) records::delete_work_file(file);
  if (!way.message.empty()) {
    if (con.report_way_out) print_ended_early(con, out, way.message);  // a page of the run begun
    framework::show_message(con, way.message);
    con.keyboard.drop_typed_keys();
    framework::wait_key(con);
  }
  if (way.eject == Eject::ALWAYS || (way.eject == Eject::PAGE_BEGUN && con.page_open))
    out.form_feed();
  framework::start_menu(con);
}

void tell_damage(framework::Console& con) {
  if (con.damage.empty()) return;
  std::string told = records::damage_line(con);
  told.resize(std::min<std::size_t>(told.size(), 80));
  framework::show_message(con, told);
  records::clear_damage(con);
}

void show_please_wait(framework::Console& con) {
  end_run(con);
  framework::clear_screen(con);
  framework::show_at(con, 12, 36, "PLEASE WAIT");
  con.screen.refresh();  // on the terminal before the work starts
}

std::string ask_print_another(framework::Console& con) {
  // Only a key pressed after the question answers it: what was printed is sent
  // on, then the keys typed while the report printed are dropped. The same for a
  // key that takes the message of a file that changed.
  framework::flush_printer(con);
  con.keyboard.drop_typed_keys();
  records::leave_if_changed(con);
  end_run(con);
  tell_damage(con);
  return framework::ask_yes_no(con, 12, 31, "PRINT ANOTHER REPORT (Y/N) _");
}

void begin_run(framework::Console& con, const records::ReportDate& date, const RunFor& what) {
  con.printer.begin_run({std::string(con.program), date.dashed(), what});
}

void print_until_no(framework::Console& con, Closing closing, const records::ReportDate& date,
                    const RunFor& what, const std::function<void()>& print) {
  do {
    begin_run(con, date, what);
    print();
    if (closing == Closing::CLEARED_SCREEN) framework::clear_screen(con);
  } while (ask_print_another(con) == "Y");
}

}  // namespace frame
