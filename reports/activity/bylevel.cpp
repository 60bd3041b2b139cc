#include "reports/activity/bylevel.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "framework/printout.h"
#include "records/activity.h"
#include "records/params.h"
#include "records/person.h"
#include "reports/frame/run.h"

namespace activity {

namespace {

// Hours or amounts by level (index 0..2) and category (index 0..27).
using LevelTable = std::array<std::array<float, 28>, 3>;

// Where the walk over DATA02.DAT stands. The records of a group are looked at
// where the file is mapped, not copied: a department of 10000 members has 120000
// of them, and the monthly reports take only 14 of the 168 values of a record.
struct GroupWalk {
  std::size_t group = 1;   // first record of the group to check next
  std::size_t person = 0;  // DATA01.DAT record of the member of the group found
  // The bytes of the group's records, as records::LEVEL_RECORDS orders them.
  // Empty for a record beyond the end of the file, which holds zeros.
  std::array<std::string_view, 6> levels;
};

struct ByLevel : ActivityRun {
  ByLevel(framework::Console& console, const LevelReport& r) : ActivityRun(console), report(r) {}
  const LevelReport& report;
  LevelTable hours{}, amounts{};
  GroupWalk walk;

  bool monthly() const { return report.period == Period::MONTHLY; }
  bool with_rates() const { return !report.amount_mask.empty(); }
};

enum class GroupFound {
  MEMBER,       // a group of a member who is not deleted; its records are read
  END_OF_FILE,  // the first record of the next group lies beyond the end
  UNKNOWN_ID,   // the ID number of the next group is not in the index
};

// From walk.group on, the next group whose member is not deleted. The groups of
// deleted members are passed over; the end of the file is tested on the first
// record of each group only, so a group cut short by the end counts as zeros (and
// is noted as damage, as is a part record at the end). After MEMBER, walk.group is
// the group after the one found.
GroupFound next_member_group(ByLevel& r) {
  const ActivityFiles& files = r.files;
  GroupWalk& walk = r.walk;
  for (;; walk.group += 12) {
    const std::string_view first = files.data02.record(walk.group);
    // A file cut under the walk ends it here, before the zeros it gave are added
    // up any further.
    if (first.empty() || files.data02.faulted()) {
      if (files.data02.size_bytes() % records::ACTIVITY_LENGTH != 0)
        records::note_part_record(r.con, files.data02);
      return GroupFound::END_OF_FILE;
    }

    const float id = records::activity_id(first);
    const std::size_t p = records::find_id(files.idx, files.entry_count, records::id_key(id));
    if (p == 0) return GroupFound::UNKNOWN_ID;
    const std::string_view person = files.data01.record(p);
    if (person.empty()) {
      records::PersonRecord missing;
      records::read_needed_person(r.con, files.data01, p, missing);  // shows why and leaves
      if (missing.deleted()) continue;
    } else if (records::deleted_member(person)) {
      continue;
    }

    for (std::size_t i = 0; i < 6; ++i)
      walk.levels[i] = files.data02.record(walk.group + records::LEVEL_RECORDS[i].offset);
    if (files.data02.count() < walk.group + 11)
      records::note_damage(
          r.con, "DATA02.DAT ENDS INSIDE THE RECORDS OF ID NO " + framework::trim_number(id));
    walk.person = p;
    walk.group += 12;
    records::read_ahead_group(files.data02, walk.group, r.first_slot, r.last_slot);
    return GroupFound::MEMBER;
  }
}

// Adds the group found into the tables: every category of every level its month
// slots in slot order (July first), each month its own single-precision addition;
// a rate report adds each month's hours priced at the member's rate of that month
// and rounded to the cent.
void add_group(ByLevel& r) {
  records::RecordHours month_hours;
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string_view rec = r.walk.levels[i];
    if (rec.empty()) continue;
    records::slot_hours(rec, r.first_slot, r.last_slot, month_hours);
    const records::LevelRecord& level = records::LEVEL_RECORDS[i];
    const std::size_t first = level.first_category - 1;
    // The fourteen sums laid out whole, so they stay in registers across the
    // months (RPT25 in-process on 10,000 members: 10.6 -> 9.7 ms).
    std::array<float, 14> sums;
    std::memcpy(sums.data(), &r.hours[level.level - 1][first], sizeof sums);
    for (int slot = r.first_slot; slot <= r.last_slot; ++slot)
      for (int j = 0; j < 14; ++j) sums[j] += month_hours[14 * (slot - 1) + j];
    std::memcpy(&r.hours[level.level - 1][first], sums.data(), sizeof sums);
    if (!r.with_rates()) continue;
    float* amounts = &r.amounts[level.level - 1][first];
    for (int slot = r.first_slot; slot <= r.last_slot; ++slot)
      for (int j = 0; j < 14; ++j)
        amounts[j] +=
            records::amount_in_cents(month_hours[14 * (slot - 1) + j], r.rates.rates[slot - 1]);
  }
}

// The month, on the entry screen. F1 leaves the program; Backspace at the start,
// "-" or another function key asks for the month again.
void enter_month(ByLevel& r) {
  framework::paint_form(r.con, *r.report.month_form);
  do {
    r.con.field_no = 1;
    activity::enter_month(r.con, r.month);
    if (r.con.exit_code == framework::EXIT_F1) frame::leave_to_menu(r.con, r.out);
  } while (r.con.exit_code != framework::EXIT_ACCEPTED);
  r.first_slot = r.last_slot = records::month_slot(r.month);
}

// Every member who is not deleted adds the hours (and amounts) of the group, group
// by group in the order of DATA02.DAT. An ID number that is not in the index ends
// the program before anything is printed.
void accumulate(ByLevel& r) {
  r.walk.group = 1;
  for (;;) {
    switch (next_member_group(r)) {
      case GroupFound::END_OF_FILE:
        records::leave_if_changed(r.con);  // nothing of a file cut under the walk is printed
        return;
      case GroupFound::UNKNOWN_ID:
        records::leave_if_changed(r.con);
        frame::leave_for_menu(r.con, r.out,
                              {.message = r.monthly() ? "INVALID ID NUMBER" : "INVALID ID NO"});
      case GroupFound::MEMBER:
        break;
    }
    if (r.with_rates()) records::read_needed_rates(r.con, r.files.data05, r.walk.person, r.rates);
    add_group(r);
  }
}

// The seven figures of group g (1..4) of one level's row: categories 7(g-1)+1 on.
std::array<float, 7> group_figures(const std::array<float, 28>& row, int group) {
  std::array<float, 7> figures{};
  for (int k = 0; k < 7; ++k) figures[k] = row[7 * (group - 1) + k];
  return figures;
}

// The one page: title, period lines, the body of four groups of seven categories,
// the totals.
void print_report(ByLevel& r) {
  framework::Printout& out = r.out;
  r.frame.page = 0;
  start_activity_page(out, r.frame, r.report.title, r.files.date);
  print_period_lines(out, r.report.period, r.month);
  out.empty_lines(r.report.empty_lines_before_body);
  std::array<float, 3> totals{}, amount_totals{};
  print_body(out, r.files, [&](int group, int level) {
    const std::array<float, 7> hours = group_figures(r.hours[level - 1], group);
    const std::array<float, 7> amounts = group_figures(r.amounts[level - 1], group);
    for (float h : hours) totals[level - 1] += h;
    for (float a : amounts) amount_totals[level - 1] += a;
    print_level_name(out, level);
    print_level_figures(out, hours, amounts, r.report.amount_mask);
  });
  print_totals(out, totals, amount_totals, r.report.amount_mask);
  if (r.with_rates()) out.end_line();
  out.empty_lines(r.report.empty_lines_after_totals);
}

}  // namespace

void run_by_level(framework::Console& con, const LevelReport& report) {
  ByLevel r(con, report);
  start_up(con, r.files, r.with_rates());
  for (;;) {
    if (r.monthly()) enter_month(r);
    frame::show_please_wait(con);
    accumulate(r);
    frame::RunFor what;
    if (r.monthly()) what.month = framework::zero_pad(static_cast<float>(r.month), 2);
    frame::print_until_no(con, frame::Closing::OVER_WAIT, r.files.date, what,
                          [&] { print_report(r); });
    if (!r.monthly()) frame::leave_to_menu(con, r.out);
    r.hours = {};
    r.amounts = {};
  }
}

}  // namespace activity
