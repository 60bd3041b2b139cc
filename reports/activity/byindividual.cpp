#include "reports/activity/byindividual.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "framework/forms.h"
#include "framework/printout.h"
#include "records/activity.h"
#include "records/handoff.h"
#include "records/params.h"
#include "records/person.h"
#include "reports/frame/page.h"
#include "reports/frame/run.h"

namespace activity {

namespace {

// The entry screens: FORM-C of the monthly reports, FORM-E of the annual ones.
const framework::Form FORM_C = {
    .fields = 3,
    .texts = {{1, 1, "FORM-C"},
              {1, 26, "MONTHLY ACTIVITY BY INDIVIDUAL"},
              {1, 71, "F1 = MENU"},
              {7, 31, "SELECT MONTH  __"},
              {9, 31, "LIST ALL PERSONNEL (Y/N) _"},
              {11, 31, "ENTER ID NO  _____"}},
};
const framework::Form FORM_E = {
    .fields = 2,
    .texts = {{1, 1, "FORM-E"},
              {1, 27, "ANNUAL ACTIVITY BY INDIVIDUAL"},
              {1, 71, "F1 = MENU"},
              {7, 31, "LIST ALL PERSONNEL (Y/N) _"},
              {9, 31, "ENTER ID NO  _____"}},
};

struct ByIndividual : ActivityRun {
  ByIndividual(framework::Console& console, const IndividualReport& r)
      : ActivityRun(console), report(r) {}
  const IndividualReport& report;
  std::string list_all;    // "Y" or "N"
  std::size_t record = 0;  // the member's DATA01.DAT record
  records::PersonRecord person;
  std::array<float, 3> totals{};         // hours by level
  std::array<float, 3> amount_totals{};  // amounts by level

  bool monthly() const { return report.period == Period::MONTHLY; }
  bool with_rates() const { return !report.amount_mask.empty(); }
  // The field of the list-all question; the ID number's is the next.
  int list_all_field() const { return monthly() ? 2 : 1; }
  int list_all_row() const { return monthly() ? 9 : 7; }
};

// Asked until "Y" or "N"; an annual report's entry ended by any key but Enter
// ends the field (F1 then leaves through the field loop, Backspace asks the field
// before). "Y" ends the field loop without an ID number.
void enter_list_all(ByIndividual& r) {
  std::string answer;
  do {
    int length = 1;
    std::string current;
    answer = framework::enter_text(r.con, r.list_all_row(), 56, length, current);
    if (!r.monthly() && r.con.exit_code != framework::EXIT_ACCEPTED) return;
  } while (answer != "Y" && answer != "N");
  r.list_all = answer;
  if (answer == "Y") r.con.field_no = static_cast<int16_t>(r.list_all_field() + 1);
}

void enter_id(ByIndividual& r) {
  const bool found = records::enter_member_id(
      r.con, r.list_all_row() + 2, r.report.id_exits, r.list_all == "Y", r.list_all_field(),
      r.files.idx, r.files.entry_count, r.files.data01, r.record, r.person);
  if (found && r.with_rates()) records::read_needed_rates(r.con, r.files.data05, r.record, r.rates);
}

// The entry screen and its field loop; F1 leaves the program.
void choose_members(ByIndividual& r) {
  framework::Console& con = r.con;
  const framework::Form& form = r.monthly() ? FORM_C : FORM_E;
  // Each entry screen answers anew: a function key in the list-all field must not
  // take the "Y" of the run before.
  r.list_all.clear();
  framework::paint_form(con, form);
  std::vector<framework::FieldHandler> fields;
  if (r.monthly()) fields.push_back([&] { enter_month(con, r.month); });
  fields.push_back([&] { enter_list_all(r); });
  fields.push_back([&] { enter_id(r); });
  framework::run_fields(con, form, fields, [&] {
    if (con.exit_code == framework::EXIT_F1) frame::leave_to_menu(con, r.out);
    return true;
  });
  if (r.monthly()) r.first_slot = r.last_slot = records::month_slot(r.month);
}

// Record n of the member's activity group. A member whose records are not all in
// DATA02.DAT ends the report: "ACTIVITY RECORDS OF ID NO n ARE MISSING - PRESS ANY
// KEY" on row 24, held until a key; the open level line is ended and the page
// says the report ended early before it is ejected (frame::leave_for_menu).
std::string_view member_activity(ByIndividual& r, std::size_t n) {
  const std::string_view rec = r.files.data02.record(n);
  // A file cut under the pages: the values read from it since are zeros, and the
  // page is not finished.
  if (!rec.empty() && !r.files.data02.faulted()) return rec;
  records::leave_if_changed(r.con);
  frame::leave_for_menu(
      r.con, r.out,
      {.message = "ACTIVITY RECORDS OF ID NO " + framework::trim_number(r.person.id) +
                  " ARE MISSING - PRESS ANY KEY"});
}

// One member's page: the title and period lines, the name at column 2 and an empty
// line, the four groups of seven categories, the
// totals. A cell adds up its month slots in slot order, and its amount each
// month's hours priced at that month's rate and rounded to the cent.
void print_page(ByIndividual& r) {
  framework::Printout& out = r.out;
  const std::size_t group_start = records::group_start(r.record);
  start_activity_page(out, r.frame, r.report.title, r.files.date);
  print_period_lines(out, r.report.period, r.month);
  out.at(2, r.person.name).end_line();
  out.empty_lines(1);
  print_body(out, r.files, [&](int group, int level) {
    const int first = first_category(group);
    print_level_name(out, level);
    const std::string_view rec =
        member_activity(r, records::level_record(group_start, level, first));
    records::SevenCells cells;
    records::add_month_cells(rec, records::category_position(first), r.first_slot, r.last_slot,
                             r.with_rates() ? r.rates.rates.data() : nullptr, cells);
    for (float h : cells.hours) r.totals[level - 1] += h;
    for (float a : cells.amounts) r.amount_totals[level - 1] += a;
    print_level_figures(out, cells.hours, cells.amounts, r.report.amount_mask);
  });
  print_totals(out, r.totals, r.amount_totals, r.report.amount_mask);
  // An annual rate report leaves its amount totals line open: between members
  // the form feed of the next page follows it on the same line.
  if (r.with_rates() && r.monthly()) out.end_line();
  r.totals = {};
  r.amount_totals = {};
}

// A run: "PLEASE WAIT", then the page of the one member or of every listed member
// in index order who is not deleted, each read with its rates (the member looked
// up by ID had them read with the lookup); an annual rate report ends its last
// amount totals line.
void run_report(ByIndividual& r) {
  frame::show_please_wait(r.con);
  r.frame.page = 0;
  if (r.list_all != "Y") {
    print_page(r);
  } else {
    for (std::size_t position = 1;; ++position) {
      position = records::next_listed_person(r.con, r.files.idx, r.files.data01, position, r.record,
                                             r.person);
      if (position == 0) break;
      if (r.with_rates()) records::read_needed_rates(r.con, r.files.data05, r.record, r.rates);
      print_page(r);
    }
  }
  if (r.with_rates() && !r.monthly()) r.out.end_line();
}

// What a run is for: the month of a monthly report, and all members or the one
// chosen.
frame::RunFor run_for(const ByIndividual& r) {
  frame::RunFor what;
  if (r.monthly()) what.month = framework::zero_pad(static_cast<float>(r.month), 2);
  if (r.list_all == "Y") {
    what.all_members = true;
  } else {
    what.member_id = framework::trim_number(r.person.id);
    what.member_name = r.person.name;
  }
  return what;
}

}  // namespace

void run_by_individual(framework::Console& con, const IndividualReport& report) {
  ByIndividual r(con, report);
  start_up(con, r.files, r.with_rates());
  for (;;) {
    choose_members(r);
    frame::print_until_no(con, frame::Closing::OVER_WAIT, r.files.date, run_for(r),
                          [&] { run_report(r); });
    framework::clear_screen(con);
  }
}

}  // namespace activity
