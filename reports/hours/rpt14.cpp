// RPT14, report 14: training hour summary by shift. Every current member, shift by
// shift and by name within a shift, with the hours of a chosen month and of the
// record year, a total line a shift, and a summary page of the shifts with the
// grand total. Two phases around SORTER: the first writes the key file DATA01.RDX
// (shift, name, record number) and hands it to SORTER, which starts RPT14 again;
// the second asks for the month and prints from the sorted keys.
#include <array>
#include <optional>

#include "framework/forms.h"
#include "framework/printout.h"
#include "records/activity.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/person.h"
#include "records/sortreq.h"
#include "reports/frame/page.h"
#include "reports/frame/pieces.h"
#include "reports/frame/report.h"
#include "reports/frame/run.h"
#include "reports/hours/hours.h"
#include "reports/programs.h"

namespace programs {

namespace {

constexpr std::string_view PROGRAM = "RPT14";
constexpr char REQUEST_KIND = '1';
constexpr std::size_t KEY_LENGTH = 33;
constexpr std::size_t SHIFT_TOTAL_LENGTH = 50;
constexpr float DETAIL_LINES = 54;   // the count starts at 6: 49 members a page
constexpr float SUMMARY_LINES = 56;  // the count starts at 5: 52 shifts a page
// The work files, removed on a way out that cannot finish the report as on every
// other way out.
constexpr std::array<records::WorkFile, 2> WORK_FILES = {records::WorkFile::DATA01_RDX,
                                                         records::WorkFile::TEMPDETL_DAT};

struct Rpt14 : frame::ReportRun {
  using ReportRun::ReportRun;
  records::RandomFile data01, data02, keys, totals;
  int month = 0;  // 1..12
  int slot = 0;   // its month slot: July is 1
  std::string month_text, year_text, last_day;
  frame::PageFrame frame;  // the page number and line counter of the shifts and the summary
  std::optional<records::WorkFileWriter> shift_totals;
  std::string shift;  // the current shift, five characters
  float shift_count = 0, shift_month = 0, shift_year = 0;
  float grand_count = 0, grand_month = 0, grand_year = 0;
};

// Phase 1: a key for every DATA01.DAT record in record order, deleted members
// too: shift, name and the record number in six digits. Then SORTER, with
// "PLEASE WAIT" left on the screen.
[[noreturn]] void write_keys(Rpt14& r) {
  frame::show_please_wait(r.con);
  records::open_data_file(r.con, r.data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::WorkFileWriter keys(r.con, records::WorkFile::DATA01_RDX);
  records::PersonRecord person;
  records::RecordWalk walk(r.con, r.data01, records::RecordWalk::Deleted::KEPT);
  while (walk.next(person)) {
    std::string key =
        person.assignment + person.name + framework::zero_pad(static_cast<float>(walk.record), 6);
    key.resize(KEY_LENGTH, ' ');
    keys.append(key);
  }
  keys.finish();
  r.data01.close();
  records::hand_to_sorter(r.con, records::WorkFile::DATA01_RDX, PROGRAM, REQUEST_KIND, KEY_LENGTH);
}

// The second phase's files, the report date, and the year of the headings: the
// chosen month is placed in the record year (July to June) that holds the
// report date.
void prepare(Rpt14& r) {
  records::open_data_file(r.con, r.data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::open_data_file(r.con, r.data02, "DATA02.DAT", records::ACTIVITY_LENGTH);
  records::open_data_file(r.con, r.keys, "DATA01.RDX", KEY_LENGTH);
  r.date = records::read_report_date();
  r.slot = records::month_slot(r.month);
  r.month_text = framework::zero_pad(static_cast<float>(r.month), 2);
  int year = static_cast<int>(records::number_text(r.date.year));
  const float report_month = records::number_text(r.date.month);
  if (report_month < 7 && r.month > 6) year -= 1;
  if (report_month > 6 && r.month < 7) year += 1;
  year = (year % 100 + 100) % 100;  // the year before 00 is 99
  r.year_text = framework::zero_pad(static_cast<float>(year), 2);
  r.last_day = hours::last_day(r.slot, static_cast<float>(year));
}

std::string range(const Rpt14& r) {
  return hours::month_range(r.month_text, r.last_day, r.year_text);
}

void print_detail_heading(Rpt14& r) {
  framework::Printout& out = r.out;
  frame::begin_page(out, r.frame);
  out.end_line();
  out.at(29, "TRAINING HOUR SUMMARY BY SHIFT").at(71, "PAGE").number(r.frame.page, "####");
  out.end_line();
  out.at(34, range(r)).end_line();
  out.end_line();
  out.at(8, "SHIFT - ").text(r.shift).end_line();
  out.end_line();
  out.at(15, "NAME").at(31, "RANK").at(40, "M-T-D HOURS").at(56, "Y-T-D HOURS").end_line();
  out.end_line();
  r.frame.lines = 6;
}

// The shift's total line, not counted in the line count, and its record of
// TEMPDETL.DAT for the summary. A shift's hours of the year reach 10000 (fifty
// members at 200 hours), so they take "#####.#" one column further left: every
// value below 10000 prints as it would with "####.#" at column 58.
void print_shift_total(Rpt14& r) {
  framework::Printout& out = r.out;
  out.end_line();
  out.at(8, "SHIFT TOTAL -").text(frame::plain_number(r.shift_count));
  out.at(42, r.shift_month, "####.#").at(57, r.shift_year, "#####.#").end_line();
  std::string record = r.shift;
  record.resize(5, ' ');
  hours::append_single(record, r.shift_count);
  hours::append_single(record, r.shift_month);
  hours::append_single(record, r.shift_year);
  record.resize(SHIFT_TOTAL_LENGTH, ' ');
  r.shift_totals->append(record);
  r.shift_count = r.shift_month = r.shift_year = 0;
}

// The member named by key i, a needed record; returns its record number.
std::size_t read_keyed_person(Rpt14& r, std::size_t i, records::PersonRecord& person) {
  const float number = records::number_text(r.keys.record(i).substr(25, 6));
  const std::size_t p = number >= 1 ? static_cast<std::size_t>(number) : 0;
  if (records::read_person(r.data01, p, person))
    frame::leave_for_menu(
        r.con, r.out,
        hours::cut_short(hours::missing_record_message(p, r.data01.name()), WORK_FILES));
  records::unpack_person(person);
  return p;
}

void print_detail(Rpt14& r, const records::PersonRecord& person, std::size_t p) {
  const hours::MemberHours h =
      hours::member_hours(r.out, r.data02, person, p, r.slot, nullptr, WORK_FILES);
  r.out.at(8, person.name).at(31, person.rank);
  r.out.at(43, h.month_hours, "###.#").at(58, h.year_hours, "####.#").end_line();
  r.shift_month += h.month_hours;
  r.shift_year += h.year_hours;
  r.frame.lines += 1;
  r.shift_count += 1;
}

// The shifts' pages in key order; deleted members are passed over.
void print_shifts(Rpt14& r) {
  records::PersonRecord person;
  const std::size_t count = r.keys.count();
  std::size_t i = 1;
  for (; i <= count; ++i) {
    read_keyed_person(r, i, person);
    if (!person.deleted()) break;
  }
  if (i <= count) {
    r.shift = person.assignment;
    print_detail_heading(r);
  }
  for (; i <= count; ++i) {
    const std::size_t p = read_keyed_person(r, i, person);
    if (person.deleted()) continue;
    if (person.assignment != r.shift) {
      print_shift_total(r);
      r.shift = person.assignment;
      print_detail_heading(r);
    }
    print_detail(r, person, p);
    if (r.frame.lines > DETAIL_LINES) print_detail_heading(r);
  }
  print_shift_total(r);
}

// The summary starts on a page of its own, and so does every page of it.
void print_summary_heading(Rpt14& r) {
  framework::Printout& out = r.out;
  frame::begin_page(out, frame::PageStart::FORM_FEED, r.frame.page);
  out.at(29, "TRAINING HOUR SHIFT SUMMARY").at(71, "PAGE").text(frame::plain_number(r.frame.page));
  out.end_line();
  out.at(34, range(r)).end_line();
  out.end_line();
  out.at(14, "SHIFT").at(31, "NO").at(40, "M-T-D HOURS").at(56, "Y-T-D HOURS").end_line();
  out.end_line();
  r.frame.lines = 5;
}

// The summary: a line a shift from TEMPDETL.DAT, and the grand total. The month's hours
// of a shift take "####.#" as on its total line, so a shift of more than 999.9
// hours shows them; its hours of the year "#####.#" as there.
void print_summary(Rpt14& r) {
  framework::Printout& out = r.out;
  r.shift_totals->finish();
  r.shift_totals.reset();
  records::open_data_file(r.con, r.totals, "TEMPDETL.DAT", SHIFT_TOTAL_LENGTH);
  print_summary_heading(r);
  for (std::size_t t = 1; t <= r.totals.count(); ++t) {
    const std::string_view record = r.totals.record(t);
    const float count = hours::single_at(record, 5);
    const float month = hours::single_at(record, 9);
    const float year = hours::single_at(record, 13);
    out.at(14, record.substr(0, 5)).at(30, count, "###");
    out.at(41, month, "####.#").at(57, year, "#####.#").end_line();
    r.grand_count += count;
    r.grand_month += month;
    r.grand_year += year;
    r.frame.lines += 1;
    if (r.frame.lines > SUMMARY_LINES) print_summary_heading(r);
  }
  r.totals.close();
  out.end_line();
  out.at(14, "TOTAL ACTIVE  -").at(29, r.grand_count, "####");
  out.at(41, r.grand_month, "####.#").at(56, r.grand_year, "######.#").end_line();
  r.grand_count = r.grand_month = r.grand_year = 0;
}

// Printing, also the target of "Y": the hours are worked out again.
void print_report(Rpt14& r) {
  frame::show_please_wait(r.con);
  r.frame.page = r.frame.lines = 0;
  r.shift_count = r.shift_month = r.shift_year = 0;
  r.shift_totals.emplace(r.con, records::WorkFile::TEMPDETL_DAT);
  print_shifts(r);
  print_summary(r);
}

}  // namespace

void rpt14(framework::Console& con) {
  Rpt14 r(con);
  // 1. Start-up.
  framework::setup_function_keys(con);
  // 2. Which phase: the sorted keys are ready only when SORTER has carried out
  // this report's own request to the end. From here every way out removes the
  // work files.
  if (!records::sorted_records_ready(con, PROGRAM, REQUEST_KIND, records::WorkFile::DATA01_RDX,
                                     KEY_LENGTH))
    write_keys(r);
  // 3. The month; F1 goes back to the menu at once, HDRREC.DAT left where it
  // is.
  r.month = hours::enter_month(con);
  if (r.month == 0) frame::leave_for_menu(con, r.out, {.eject = frame::Eject::NEVER});
  // 4. The wait, the files, the report date and the year of the headings.
  frame::show_please_wait(con);
  prepare(r);
  // 5. The report, again on "Y" on a cleared screen.
  frame::print_until_no(con, frame::Closing::CLEARED_SCREEN, r.date,
                        {.month = framework::zero_pad(static_cast<float>(r.month), 2)},
                        [&] { print_report(r); });
  // 6. "N": the paper to the top of a new page, the work files go, back to the
  // menu.
  r.keys.close();
  frame::leave_for_menu(con, r.out, {.work_files = WORK_FILES});
}

}  // namespace programs
