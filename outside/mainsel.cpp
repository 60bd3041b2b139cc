// MAINSEL: a stand-in for the outer menu of the training-records application,
// which lies outside this suite. It leads to the report menu or ends the suite.
#include "framework/console.h"
#include "framework/forms.h"
#include "reports/programs.h"

namespace programs {

namespace {

void paint(framework::Console& con) {
  framework::show_at(con, 1, 2, "MAINSEL");
  framework::show_at(con, 1, 25, "T R A I N I N G   R E C O R D S");
  framework::show_at(con, 1, 63, "F1 = EXIT");
  framework::show_at(con, 5, 25, "1. TRAINING REPORTS");
  framework::show_at(con, 8, 25, "ENTER SELECTION _");
}

}  // namespace

void mainsel(framework::Console& con) {
  framework::setup_function_keys(con);
  framework::clear_screen(con);
  paint(con);
  for (;;) {
    con.screen.move(8, 41);
    con.screen.show_cursor(true);
    std::string key = framework::wait_key(con);
    if (key == "1") {
      // Comes back only when HRMENU cannot be started: the screen was cleared and
      // the message is on row 24, which the menu texts leave alone.
      framework::start_program(con, "HRMENU");
      paint(con);
      continue;
    }
    if (key.size() == 1 && key[0] == framework::KEY_F1) {
      framework::clear_screen(con);
      framework::finish_suite();
    }
  }
}

}  // namespace programs
