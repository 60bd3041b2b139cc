// RPT19, report 19: monthly activity by individual. For a chosen month prints one
// page per member (one member by ID number, or every listed member): the hours of
// the 28 categories at each of the three levels, and the level totals.
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/activity.h"
#include "records/pageframe.h"
#include "records/person.h"
#include "reports/activity/activity.h"
#include "reports/programs.h"

namespace programs {

namespace {

constexpr std::string_view TITLE = "MONTHLY ACTIVITY BY INDIVIDUAL";

const framework::Form FORM_C = {
    .fields = 3,
    .texts = {{1, 1, "FORM-C"},
              {1, 26, "MONTHLY ACTIVITY BY INDIVIDUAL"},
              {1, 71, "F1 = MENU"},
              {7, 31, "SELECT MONTH  __"},
              {9, 31, "LIST ALL PERSONNEL (Y/N) _"},
              {11, 31, "ENTER ID NO  _____"}},
};

struct Rpt19 {
  explicit Rpt19(framework::Console& c) : con(c), out(c) {}
  framework::Console& con;
  framework::Printout out;
  activity::ActivityFiles files;
  int month = 0;  // 1..12
  activity::Selection selection;
  records::PageFrame frame;       // page number and first-page flag
  std::array<float, 3> totals{};  // hours by level
  std::string_view activity;      // the level line's DATA02.DAT record
};

// Field 2: asked until "Y" or "N", whatever ended the entry (so F1 does not leave
// here). "Y" ends the field loop without an ID number.
void enter_list_all(Rpt19& r) {
  std::string& answer = r.selection.list_all;
  do {
    int length = 1;
    std::string current;
    answer = framework::enter_text(r.con, 9, 56, length, current);
  } while (answer != "Y" && answer != "N");
  if (answer == "Y") r.con.field_no = 3;
}

// Field 3: the number is looked up however the entry ended; an invalid one is
// refused and the ID number asked again.
void enter_id(Rpt19& r) {
  float current = 1;
  float id = framework::enter_number(r.con, 11, 44, 5, 1, 99999, current);
  if (r.selection.list_all == "Y") return;
  activity::Selection& s = r.selection;
  s.record =
      records::lookup_id(r.con, r.files.idx, r.files.entry_count, r.files.data01, id, s.person);
  if (s.record == 0) {
    framework::show_message(r.con, "INVALID ID NO");
    r.con.field_no = 2;
  }
}

// One member's page of 59 lines: heading (title, empty line, the month, empty
// line), name block, four groups of seven categories with three level lines each
// (every one followed by two empty lines), and the totals line.
void print_page(Rpt19& r) {
  framework::Printout& out = r.out;
  const int slot = records::month_slot(r.month);
  const std::size_t group_start = records::group_start(r.selection.record);

  activity::start_activity_page(out, r.frame, TITLE, r.files.date);
  out.empty_lines(1);
  out.at(15, "FOR MONTH OF ").text(activity::month_name(r.month)).end_line();
  out.empty_lines(1);
  activity::print_name_block(out, r.selection.person);
  activity::print_body(out, r.files, [&](int group, int level) {
    const int first = activity::first_category(group);
    activity::print_level_name(out, level);
    activity::read_member_activity(r.con, out, r.files, r.selection.person,
                                   records::level_record(group_start, level, first), r.activity);
    // The seven fields of the month side by side; one of no hours adds nothing.
    const char* fields = activity::value_field(
        r.activity, records::value_number(slot, activity::category_position(first)));
    std::array<float, 7> hours{};
    for (int i = 0; i < 7; ++i) {
      if (activity::no_hours(fields + 3 * i)) continue;
      hours[i] = activity::value_hours(fields + 3 * i);
      r.totals[level - 1] += hours[i];
    }
    activity::print_hours(out, hours);
    out.end_line().empty_lines(2);
  });
  activity::print_hours_totals(out, r.totals);
  r.totals = {};
}

// Step 4, a run: "PLEASE WAIT", then the page of the one member or of every listed
// member in index order.
void run_report(Rpt19& r) {
  records::show_please_wait(r.con);
  r.frame.page = 0;
  activity::for_each_selected(r.con, r.files, r.selection, [&] { print_page(r); });
}

}  // namespace

void rpt19(framework::Console& con) {
  Rpt19 r(con);
  // 1. Start-up: files, index entry count, category codes, report date.
  framework::setup_function_keys(con);
  activity::start_up(con, r.files, false);
  for (;;) {
    // 2. The entry screen.
    framework::paint_form(con, FORM_C);
    // 3. Month, list all, ID number; F1 leaves from the month or the ID number.
    for (con.field_no = 1; con.field_no <= FORM_C.fields; ++con.field_no) {
      switch (con.field_no) {
        case 1:
          activity::enter_month(con, r.month);
          break;
        case 2:
          enter_list_all(r);
          break;
        case 3:
          enter_id(r);
          break;
      }
      if (con.exit_code == framework::EXIT_F1) records::leave_to_menu(con, r.out);
    }
    // 4-5. The report, again on "Y" with the same month and members; "N" goes
    // back to the entry screen.
    do {
      run_report(r);
    } while (records::ask_print_another(con) == "Y");
    framework::clear_screen(con);
  }
}

}  // namespace programs
