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
  int month = 0;           // 1..12
  std::string list_all;    // "Y" or "N"
  std::size_t record = 0;  // the member's DATA01.DAT record
  records::PersonRecord person;
  std::size_t position = 0;       // the member's index position when all are listed
  records::PageFrame frame;       // page number and first-page flag
  std::array<float, 3> totals{};  // hours by level
  records::ActivityRecord activity;
};

// Field 2: asked until "Y" or "N", whatever ended the entry (so F1 does not leave
// here). "Y" ends the field loop without an ID number.
void enter_list_all(Rpt19& r) {
  do {
    int length = 1;
    std::string current;
    r.list_all = framework::enter_text(r.con, 9, 56, length, current);
  } while (r.list_all != "Y" && r.list_all != "N");
  if (r.list_all == "Y") r.con.field_no = 3;
}

// Field 3: the number is looked up however the entry ended; an invalid one is
// refused and the ID number asked again.
void enter_id(Rpt19& r) {
  float current = 1;
  float id = framework::enter_number(r.con, 11, 44, 5, 1, 99999, current);
  if (r.list_all == "Y") return;
  r.record =
      records::lookup_id(r.con, r.files.idx, r.files.entry_count, r.files.data01, id, r.person);
  if (r.record == 0) {
    framework::show_message(r.con, "INVALID ID NO");
    r.con.field_no = 2;
  }
}

// The member at index position r.position or the next listed one after it.
bool take_listed_member(Rpt19& r) {
  records::ListedPerson listed =
      records::next_listed_person(r.con, r.files.idx, r.files.data01, r.position);
  if (!listed.found) return false;
  r.position = listed.position;
  r.record = listed.record;
  r.person = std::move(listed.person);
  return true;
}

// Heading: title line, empty line, the month, empty line.
void print_heading(Rpt19& r) {
  framework::Printout& out = r.out;
  if (r.frame.first_page_done) out.form_feed();
  r.frame.first_page_done = true;
  r.frame.page += 1;
  activity::print_title_line(out, TITLE, r.files.date, r.frame.page);
  out.empty_lines(1);
  out.at(15, "FOR MONTH OF ").text(activity::month_name(r.month)).end_line();
  out.empty_lines(1);
}

// One member's page of 59 lines: heading, name block, four groups of seven
// categories with three level lines each (every one followed by two empty lines),
// and the totals line.
void print_page(Rpt19& r) {
  framework::Printout& out = r.out;
  const int slot = records::month_slot(r.month);
  const std::size_t group_start = records::group_start(r.record);

  print_heading(r);
  activity::print_name_block(out, r.files, r.person);
  for (int group = 1; group <= 4; ++group) {
    const int first = 7 * (group - 1) + 1;  // the group's first category
    for (int level = 1; level <= 3; ++level) {
      activity::print_level_name(out, level);
      activity::read_member_activity(r.con, out, r.files, r.person,
                                     records::level_record(group_start, level, first), r.activity);
      std::array<float, 7> hours;
      for (int i = 0; i < 7; ++i) {
        const int position = activity::category_position(first + i);
        hours[i] = activity::hours_of(r.activity, records::value_number(slot, position));
        r.totals[level - 1] += hours[i];
      }
      activity::print_hours(out, hours);
      out.end_line().empty_lines(2);
    }
    out.empty_lines(1);
    if (group < 4) activity::print_group_heading(out, r.files, group + 1);
  }
  activity::print_hours_totals(out, r.totals);
  r.totals = {};
}

// Step 4, a run: "PLEASE WAIT", then the page of the one member or of every listed
// member in index order.
void run_report(Rpt19& r) {
  records::show_please_wait(r.con);
  if (r.list_all == "Y") {
    r.position = 1;
    if (!take_listed_member(r)) return;
  }
  r.frame.page = 0;
  for (;;) {
    print_page(r);
    if (r.list_all != "Y") return;
    r.position += 1;
    if (!take_listed_member(r)) return;
  }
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
      if (con.exit_code == framework::EXIT_F1) activity::leave_to_menu(con, r.out);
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
