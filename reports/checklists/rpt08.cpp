// RPT08, report 8: the MCS evaluation check list. The operator chooses one of the
// department's two evaluations on FORM-A; every current member in ID order whose
// record does not show it done is listed with both evaluation flags, and the
// count. FORM-A comes back after every list; F1 there leads back to HRMENU.
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/handoff.h"
#include "records/params.h"
#include "reports/checklists/checklist.h"
#include "reports/frame/page.h"
#include "reports/frame/report.h"
#include "reports/frame/run.h"
#include "reports/programs.h"

namespace programs {

namespace {

const framework::Form FORM_A = {
    .fields = 1,
    .texts = {{1, 2, "FORM-A"},
              {1, 71, "F1 = MENU"},
              {3, 27, "CHECK LIST - MCS EVALUATION"},
              {8, 33, "_ SELECT MONTH"},
              {10, 37, "1 -"},
              {12, 37, "2 -"}},
};

struct Rpt08 : frame::ReportRun {
  using ReportRun::ReportRun;
  checklists::MemberFiles files;
  std::string first, second;  // the names of the two evaluations
  float choice = 0;           // 1 or 2, the evaluation listed; 0 lists nobody
  frame::PageFrame frame;
  checklists::ListPrinter list{out, frame, [this] { heading(); }};

  // The chosen evaluation's name, none for choice 0.
  std::string_view chosen() const {
    if (choice == 1) return first;
    if (choice == 2) return second;
    return {};
  }

  // The top of a page; a page holds 47 members.
  void heading() {
    frame::start_page(out, frame, 18, "CHECK LIST - MCS EVALUATION", date);
    checklists::print_as_of(out, date, "THE RECORDS OF THE FOLLOWING PERSON(S) INDICATE THAT");
    out.at(7, "THE MCS EVALUATION FOR").at(30, chosen()).at(34, "IS NOT A 'Y':").end_line();
    out.end_line();
    out.at(31, "MCS EVALUATION").end_line();
    out.at(9, "NAME").at(33, first + "   " + second).end_line();
    out.end_line();
    frame.lines = 8;
  }

  // FORM-A with the two names, and the choice in the field loop. Other keys than
  // Enter and F1 ask the field again; Backspace at its start also steps the loop
  // back, so the field is asked once more after the choice. F1 ejects the page and
  // leaves. Damage the last list met is told on row 24, as there is no closing
  // question to tell it.
  void enter_choice() {
    framework::paint_form(con, FORM_A);
    framework::show_at(con, 10, 41, first);
    framework::show_at(con, 12, 41, second);
    frame::tell_damage(con);
    auto take_choice = [&] {
      do {
        framework::enter_number(con, 8, 33, 1, 0, 2, choice);
      } while (con.exit_code != framework::EXIT_ACCEPTED && con.exit_code != framework::EXIT_F1);
    };
    framework::run_fields(con, FORM_A, {take_choice}, [&] {
      if (con.exit_code == framework::EXIT_F1) frame::leave_to_menu(con, out);
      return true;
    });
  }

  // The wait, and the list over the whole index. A flag that is
  // blank or anything but "Y" counts as not done, and prints as it stands.
  void print_list() {
    frame::begin_run(con, date, {.evaluation = std::string(chosen())});
    frame::show_please_wait(con);
    checklists::list_members(
        list, out, files,
        [&](const records::PersonRecord& p) {
          if (choice == 1) return p.mcs1_done != "Y";
          if (choice == 2) return p.mcs2_done != "Y";
          return false;
        },
        [&](const records::PersonRecord& p) {
          out.at(9, p.name).at(34, p.mcs1_done).at(40, p.mcs2_done);
        });
  }
};

}  // namespace

void rpt08(framework::Console& con) {
  // 1. Start-up: the evaluation names, the member files, and the date handed over
  //    by the menu.
  framework::setup_function_keys(con);
  Rpt08 r(con);
  {
    records::RandomFile data00;
    records::open_data_file(con, data00, "DATA00.DAT", records::PARAMS_LENGTH);
    records::ParamsRecord params;
    records::read_needed_params(con, data00, params);
    r.first = params.mcs1;
    r.second = params.mcs2;
  }
  checklists::open_member_files(con, r.files);
  r.date = records::read_report_date();
  // 2. A choice and its list, again and again; the list's last page stays in the
  //    printer until the next list's first heading or F1.
  for (;;) {
    r.enter_choice();
    r.print_list();
    r.choice = 0;
  }
}

}  // namespace programs
