// RPT24, report 24: annual activity by individual with rates. As RPT23, and under
// every line of hours the amounts of its categories, each month's hours priced at
// the member's rate for that month, with a line of the amount totals by level.
#include <cmath>

#include "framework/forms.h"
#include "framework/printout.h"
#include "records/activity.h"
#include "records/pageframe.h"
#include "records/params.h"
#include "records/person.h"
#include "reports/activity/activity.h"
#include "reports/programs.h"

namespace programs {

namespace {

constexpr std::string_view TITLE = "ANNUAL ACTIVITY BY INDIVIDUAL";  // as RPT23: no "W/ RATES"

const framework::Form FORM_E = {
    .fields = 2,
    .texts = {{1, 1, "FORM-E"},
              {1, 27, "ANNUAL ACTIVITY BY INDIVIDUAL"},
              {1, 71, "F1 = MENU"},
              {7, 31, "LIST ALL PERSONNEL (Y/N) _"},
              {9, 31, "ENTER ID NO  _____"}},
};

struct Rpt24 {
  explicit Rpt24(framework::Console& c) : con(c), out(c) {}
  framework::Console& con;
  framework::Printout out;
  activity::ActivityFiles files;
  activity::Selection selection;
  records::PageFrame frame;              // page number and first-page flag
  records::RatesRecord rates;            // the member's, by month slot
  std::array<float, 3> totals{};         // hours by level
  std::array<float, 3> amount_totals{};  // amounts by level
  std::string_view activity;             // the level line's DATA02.DAT record
};

// Field 1: an entry ended by any key but Enter or a filled field ends the field
// (F1 then leaves through the field loop, Backspace asks field 1 again); otherwise
// asked until "Y" or "N". "Y" ends the field loop without an ID number.
void enter_list_all(Rpt24& r) {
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

// Field 2: the number is looked up however the entry ended; an invalid one is
// refused and the ID number asked again.
void enter_id(Rpt24& r) {
  float current = 1;
  float id = framework::enter_number(r.con, 9, 44, 5, 1, 99999, current);
  if (r.selection.list_all == "Y") return;
  r.selection.record = records::lookup_id(r.con, r.files.idx, r.files.entry_count, r.files.data01,
                                          id, r.selection.person);
  if (r.selection.record == 0) {
    framework::show_message(r.con, "INVALID ID NO");
    r.con.field_no = 1;
    return;
  }
  records::read_needed_rates(r.con, r.files.data05, r.selection.record, r.rates);
}

// Heading: title line and three empty lines. Between members the form feed follows
// the amount totals line of the page before on the same line.
void print_heading(Rpt24& r) {
  framework::Printout& out = r.out;
  activity::start_activity_page(out, r.frame, TITLE, r.files.date);
  out.empty_lines(3);
}

// One member's page of 60 lines: heading, name block, four groups of seven
// categories with three level lines each (every one followed by its amounts line
// and an empty line), the totals line and the amount totals line, which is left
// open. A cell adds up the twelve month slots, July first; its amount adds up each
// month's hours priced at that month's rate and rounded to the cent.
void print_page(Rpt24& r) {
  framework::Printout& out = r.out;
  const std::size_t group_start = records::group_start(r.selection.record);

  print_heading(r);
  activity::print_name_block(out, r.selection.person);
  activity::print_body(out, r.files, [&](int group, int level) {
    const int first = activity::first_category(group);
    activity::print_level_name(out, level);
    activity::read_member_activity(r.con, out, r.files, r.selection.person,
                                   records::level_record(group_start, level, first), r.activity);
    // Month by month over the seven cells, so that the sums go on side by side;
    // each cell still adds its months in slot order.
    std::array<float, 7> hours{};
    std::array<float, 7> amounts{};
    const int position = activity::category_position(first);
    for (int slot = 1; slot <= 12; ++slot) {
      const float rate = r.rates.rates[slot - 1];
      const bool finite = std::isfinite(rate);
      const char* fields = activity::value_field(r.activity, records::value_number(slot, position));
      if (finite && activity::no_hours_in_seven(fields)) continue;
      for (int i = 0; i < 7; ++i) {
        const char* field = fields + 3 * i;
        if (finite && activity::no_hours(field)) continue;
        const float month_hours = activity::value_hours(field);
        hours[i] += month_hours;
        amounts[i] += activity::amount_in_cents(month_hours, rate);
      }
    }
    for (float h : hours) r.totals[level - 1] += h;
    activity::print_hours(out, hours);
    activity::print_amounts(out, amounts, "#,###.##");  // its tab stop ends the hours line
    for (float amount : amounts) r.amount_totals[level - 1] += amount;
    out.end_line().empty_lines(1);
  });
  activity::print_hours_totals(out, r.totals);
  activity::print_amount_totals(out, r.amount_totals);  // left open
  r.totals = {};
  r.amount_totals = {};
}

// A run: "PLEASE WAIT", the page of the one member or of every listed member in
// index order, and a line end, which closes the last amount totals line.
void run_report(Rpt24& r) {
  records::show_please_wait(r.con);
  r.frame.page = 0;
  activity::for_each_selected(r.con, r.files, r.selection, [&] {
    // The member looked up by ID had the rates read with the lookup.
    if (r.selection.list_all == "Y")
      records::read_needed_rates(r.con, r.files.data05, r.selection.record, r.rates);
    print_page(r);
  });
  r.out.end_line();
}

}  // namespace

void rpt24(framework::Console& con) {
  Rpt24 r(con);
  // 1. Start-up: files, index entry count, category codes, report date.
  framework::setup_function_keys(con);
  activity::start_up(con, r.files, true);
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
