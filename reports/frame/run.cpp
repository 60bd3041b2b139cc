// "PLEASE WAIT", the closing question and its loop, and the way back to the menu.
#include "reports/frame/run.h"

#include <algorithm>

#include "framework/forms.h"
#include "records/files.h"

namespace frame {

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
  // on, then the keys typed while the report printed are dropped. The same for a
  // key that takes the message of a file that changed.
  framework::flush_printer(con);
  con.keyboard.drop_typed_keys();
  records::leave_if_changed(con);
  if (!con.damage.empty()) {
    std::string told = con.damage + std::string(records::damage_pointer(con));
    told.resize(std::min<std::size_t>(told.size(), 80));
    framework::show_message(con, told);
    records::clear_damage(con);
  }
  return framework::ask_yes_no(con, 12, 31, "PRINT ANOTHER REPORT (Y/N) _");
}

void print_until_no(framework::Console& con, Closing closing, const std::function<void()>& print) {
  do {
    print();
    if (closing == Closing::CLEARED_SCREEN) framework::clear_screen(con);
  } while (ask_print_another(con) == "Y");
}

}  // namespace frame
