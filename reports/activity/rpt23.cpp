// RPT23, report 23: annual activity by individual. Prints one page per member (one
// member by ID number, or every listed member): the hours of the 28 categories at
// each of the three levels added up over the twelve months of the record year,
// and the level totals.
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/activity.h"
#include "records/pageframe.h"
#include "records/person.h"
#include "reports/activity/activity.h"
#include "reports/programs.h"

namespace programs {

namespace {

constexpr std::string_view TITLE = "ANNUAL ACTIVITY BY INDIVIDUAL";

const framework::Form FORM_E = {
    .fields = 2,
    .texts = {{1, 1, "FORM-E"},
              {1, 27, "ANNUAL ACTIVITY BY INDIVIDUAL"},
              {1, 71, "F1 = MENU"},
              {7, 31, "LIST ALL PERSONNEL (Y/N) _"},
              {9, 31, "ENTER ID NO  _____"}},
};

struct Rpt23 {
  explicit Rpt23(framework::Console& c) : con(c), out(c) {}
  framework::Console& con;
  framework::Printout out;
  activity::ActivityFiles files;
  activity::Selection selection;
  records::PageFrame frame;       // page number and first-page flag
  std::array<float, 3> totals{};  // hours by level
  std::string_view activity;      // the level line's DATA02.DAT record
};

// Field 1: an entry ended by any key but Enter or a filled field ends the field
// (F1 then leaves through the field loop, Backspace asks field 1 again); otherwise
// asked until "Y" or "N". "Y" ends the field loop without an ID number.
void enter_list_all(Rpt23& r) {
  for (;;) {
    int length = 1;
    std::string current;
    std::string answer = framework::enter_text(r.con, 7, 56, length, current);
    if (r.con.exit_code != framework::EXIT_ACCEPTED) return;
    if (answer == "Y" || answer == "N") {
      r.selection.list_all = answer;
      break;
    }
  }
  if (r.selection.list_all == "Y") r.con.field_no = 2;
}

// Field 2: only an accepted number is looked up. "-" and the function keys other
// than F1 keep the field; Backspace goes back to field 1. An invalid number is
// refused and the ID number asked again.
void enter_id(Rpt23& r) {
  float id = 0;
  for (;;) {
    float current = 1;
    id = framework::enter_number(r.con, 9, 44, 5, 1, 99999, current);
    if (r.selection.list_all == "Y") return;
    if (r.con.exit_code == framework::EXIT_ACCEPTED) break;
    if (r.con.exit_code == framework::EXIT_F1 || r.con.exit_code == framework::EXIT_BACK) return;
  }
  r.selection.record = records::lookup_id(r.con, r.files.idx, r.files.entry_count, r.files.data01,
                                          id, r.selection.person);
  if (r.selection.record == 0) {
    framework::show_message(r.con, "INVALID ID NO");
    r.con.field_no = 1;
  }
}

// Heading: title line and three empty lines.
void print_heading(Rpt23& r) {
  framework::Printout& out = r.out;
  activity::start_activity_page(out, r.frame, TITLE, r.files.date);
  out.empty_lines(3);
}

// One member's page of 59 lines: heading, name block, four groups of seven
// categories with three level lines each (every one followed by two empty lines),
// and the totals line. A cell adds up the twelve month slots, July first.
void print_page(Rpt23& r) {
  framework::Printout& out = r.out;
  const std::size_t group_start = records::group_start(r.selection.record);

  print_heading(r);
  activity::print_name_block(out, r.selection.person);
  activity::print_body(out, r.files, [&](int group, int level) {
    const int first = activity::first_category(group);
    activity::print_level_name(out, level);
    activity::read_member_activity(r.con, out, r.files, r.selection.person,
                                   records::level_record(group_start, level, first), r.activity);
    // Month by month over the seven cells, so that the seven sums go on side by
    // side; each cell still adds its months in slot order.
    std::array<float, 7> hours{};
    const int position = activity::category_position(first);
    for (int slot = 1; slot <= 12; ++slot) {
      const char* fields = activity::value_field(r.activity, records::value_number(slot, position));
      if (activity::no_hours_in_seven(fields)) continue;
      for (int i = 0; i < 7; ++i)
        if (!activity::no_hours(fields + 3 * i)) hours[i] += activity::value_hours(fields + 3 * i);
    }
    for (float h : hours) r.totals[level - 1] += h;
    activity::print_hours(out, hours);
    out.end_line().empty_lines(2);
  });
  activity::print_hours_totals(out, r.totals);
  r.totals = {};
}

// A run: "PLEASE WAIT", then the page of the one member or of every listed member
// in index order.
void run_report(Rpt23& r) {
  records::show_please_wait(r.con);
  r.frame.page = 0;
  activity::for_each_selected(r.con, r.files, r.selection, [&] { print_page(r); });
}

}  // namespace

void rpt23(framework::Console& con) {
  Rpt23 r(con);
  // 1. Start-up: files, index entry count, category codes, report date.
  framework::setup_function_keys(con);
  activity::start_up(con, r.files, false);
  for (;;) {
    // 2. The entry screen.
    framework::paint_form(con, FORM_E);
    // 3. List all, ID number; F1 in either leaves.
    for (con.field_no = 1; con.field_no <= FORM_E.fields; ++con.field_no) {
      switch (con.field_no) {
        case 1:
          enter_list_all(r);
          break;
        case 2:
          enter_id(r);
          break;
      }
      if (con.exit_code == framework::EXIT_F1) records::leave_to_menu(con, r.out);
    }
    // 4-5. The report, again on "Y" with the same members; "N" goes back to the
    // entry screen.
    do {
      run_report(r);
    } while (records::ask_print_another(con) == "Y");
    framework::clear_screen(con);
  }
}

}  // namespace programs
