// HRMENU: the report menu. Lists the reports, takes a report number and the report
// date, hands the date to the report in HDRREC.DAT and starts the report in its
// place. F1 goes back to the outer menu, F2 advances the printer paper.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/console.h"
#include "framework/forms.h"
#include "framework/printout.h"
#include "platform/signals.h"
#include "platform/temporaries.h"
#include "records/handoff.h"
#include "reports/programs.h"

namespace programs {

namespace {

using framework::Console;

const framework::Form FORM_M = {4,
                                {
                                    {1, 2, "FORM-M"},
                                    {1, 25, "T R A I N I N G   R E P O R T S"},
                                    {1, 63, "F1 = MENU"},
                                    {2, 63, "F2 = ADVANCE FORM"},
                                    {3, 25, "ENTER REPORT NO __  DATE __/__/__"},
                                    {3, 68, "ON PRINTER"},
                                    {5, 1, "1. NAME AND ADDRESS LISTING"},
                                    {6, 1, "2. NAME AND ADDRESS BY SHIFT"},
                                    {7, 1, "3. SELECTED INFORMATION LIST"},
                                    {8, 1, "4. SENIORITY LIST"},
                                    {9, 1, "5. SENIORITY LIST BY SHIFT"},
                                    {10, 1, "6. HIRE BACK LIST"},
                                    {11, 1, "7. CHECK LIST - MANUAL"},
                                    {12, 1, "8. CHECK LIST - MCS EVALUATION"},
                                    {13, 1, "9. CHECK LIST - EXPIRATION DATES"},
                                    {5, 41, "10. CHECK LIST - EMS EXPIRATION DATES"},
                                    {6, 41, "11. EMS CALL LIST"},
                                    {7, 41, "12. MASTER/SUMMARY SHEET"},
                                    {8, 41, "13. SPECIAL TEAM ASSIGNMENTS (CERT)"},
                                    {9, 41, "14. TRAINING HOUR SUMMARY BY SHIFT"},
                                    {10, 41, "15. TRAINING HOUR SUMMARY"},
                                    {11, 41, "16."},
                                    {12, 41, "17."},
                                    {13, 41, "18."},
                                    {15, 15, "19. MONTHLY ACTIVITY BY INDIVIDUAL"},
                                    {16, 15, "20. MONTHLY ACTIVITY BY INDIVIDUAL W/ RATES"},
                                    {17, 15, "21. MONTHLY ACTIVITY BY LEVEL AND CATEGORY"},
                                    {18, 15, "22. MONTHLY ACTIVITY BY LEVEL AND CATEGORY W/ RATES"},
                                    {19, 15, "23. ANNUAL ACTIVITY BY INDIVIDUAL"},
                                    {20, 15, "24. ANNUAL ACTIVITY BY INDIVIDUAL W/ RATES"},
                                    {21, 15, "25. ANNUAL ACTIVITY BY LEVEL AND CATEGORY"},
                                    {22, 15, "26. ANNUAL ACTIVITY BY LEVEL AND CATEGORY W/ RATES"},
                                }};

// A date part's field: where it stands, its limits, and the value and text kept
// from one pass to the next.
struct DatePart {
  int column;
  float low, high;
  int16_t value = 0;
  std::string text;  // the last accepted value, two digits; empty until then
};

struct Menu {
  int16_t report = 1;
  DatePart month{50, 1, 12, 0, ""};
  DatePart day{53, 1, 31, 0, ""};
  DatePart year{56, 0, 99, 0, ""};
  std::string message;  // shown on row 24 once the form is painted again
};

void take_report_number(Console& con, Menu& menu) {
  for (;;) {
    float current = 1;
    float value = framework::enter_number(con, 3, 41, 2, 1, 26, current);
    menu.report = static_cast<int16_t>(std::lround(value));
    if (con.exit_code == 0 || con.exit_code == framework::EXIT_F1 ||
        con.exit_code == framework::EXIT_F2)
      return;
  }
}

void take_date_part(Console& con, DatePart& part) {
  for (;;) {
    float current = part.value;
    float value = framework::enter_number(con, 3, part.column, 2, part.low, part.high, current);
    part.value = static_cast<int16_t>(std::lround(value));
    if (con.exit_code > framework::EXIT_F1) continue;  // F2 to F10, Ctrl+W
    if (con.exit_code == 0) {
      part.text = framework::zero_pad(part.value, 2);
      framework::show_at(con, 3, part.column, part.text);
    }
    return;
  }
}

// The file the hand-off is written into before it takes its name, named here
// while it exists, where a signal's handler can read it and remove it.
char temporary[records::HAND_OFF_TEMPORARY.size() + 1] = {};
const char* const REMOVED_AT_END[] = {temporary, nullptr};

// Writes the date line of HDRREC.DAT; false when it could not be written. The line
// goes to a new file of its own, which is then renamed to HDRREC.DAT: whatever
// stood under that name (a link to a department file, a pipe) is replaced, never
// written through. What an earlier writer stopped before its rename left goes
// first; this one holds the file's lock while it writes, so that such a writer
// can be told from one at work.
bool write_hand_off(const Menu& menu) {
  std::string line =
      "\"" + menu.month.text + "\",\"" + menu.day.text + "\",\"" + menu.year.text + "\"\r\n";
  records::remove_hand_off_leftovers();
  records::HAND_OFF_TEMPORARY.copy(temporary, records::HAND_OFF_TEMPORARY.size());
  platform::set_removed_at_end(REMOVED_AT_END);
  int fd = platform::make_temporary_file(temporary);
  if (fd < 0) {
    platform::set_removed_at_end(nullptr);
    return false;
  }
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  const mode_t mask = ::umask(0);  // the new file is made 0600; it gets the usual mode
  ::umask(mask);
  ok = ::fchmod(fd, 0644 & ~mask) == 0 && ok;
  ok = ok && ::rename(temporary, "HDRREC.DAT") == 0;
  if (!ok) ::unlink(temporary);
  platform::set_removed_at_end(nullptr);
  ok = ::close(fd) == 0 && ok;  // the lock goes with the descriptor, after the rename
  return ok;
}

std::string program_of(int report) {
  std::string digits = framework::zero_pad(static_cast<float>(report), 2);
  return "RPT" + digits;
}

}  // namespace

void hrmenu(Console& con) {
  // 1. Start-up.
  framework::setup_function_keys(con);
  Menu menu;

  for (;;) {
    // 2. Start of a pass.
    framework::paint_form(con, FORM_M);
    if (!menu.message.empty()) framework::show_message(con, menu.message);
    menu.message.clear();

    // 3. The field loop: report number, month, day, year. F1 starts MAINSEL;
    //    when it cannot, and after the form feed of F2, a new pass.
    const bool entered = framework::run_fields(
        con, FORM_M,
        {[&] { take_report_number(con, menu); }, [&] { take_date_part(con, menu.month); },
         [&] { take_date_part(con, menu.day); }, [&] { take_date_part(con, menu.year); }},
        [&] {
          if (con.exit_code == framework::EXIT_F1 && !framework::start_program(con, "MAINSEL")) {
            menu.message = "PROGRAM MAINSEL NOT FOUND";
            return false;
          }
          if (con.exit_code == framework::EXIT_F2) {
            framework::Printout(con).form_feed();
            return false;
          }
          return true;
        });
    if (!entered) continue;

    // 4. "DATA CORRECT (Y/N) _", the prompt written again before every try.
    std::string answer;
    do {
      framework::show_at(con, 4, 31, "DATA CORRECT (Y/N) _");
      int length = 1;
      std::string current;
      answer = framework::enter_text(con, 4, 50, length, current);
    } while (answer != "Y" && answer != "N");

    // 5. "N": a new pass with the date kept.
    if (answer == "N") continue;

    // 6. "Y": hand the date over.
    framework::clear_screen(con);
    if (!write_hand_off(menu)) {
      menu.message = "CANNOT WRITE HDRREC.DAT - CHECK THE DISK";
      continue;
    }

    // 7. Start the report; a number of no program (16 to 18) is refused.
    std::string program = program_of(menu.report);
    if (find_program(program) == nullptr) {
      menu.message = "INVALID SELECTION";
      continue;
    }
    if (!framework::start_program(con, program)) menu.message = "PROGRAM " + program + " NOT FOUND";
  }
}

}  // namespace programs
