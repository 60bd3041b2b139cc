// RPT15, report 15: training hour summary. Asks for a month, extracts one summary
// record a current member into WORKDETL.DAT (hours and reimbursement dollars of
// the month and of the record year), then prints four listings from it in one
// run: the month of those who trained, the year of all, those who did not train in
// the month, and the monthly training hour summary with the rates. "Y" prints the
// four again from the same work file; "N" removes it and goes back to HRMENU.
#include <array>

#include "framework/forms.h"
#include "framework/printout.h"
#include "records/activity.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/params.h"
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

constexpr std::size_t SUMMARY_LENGTH = 75;
constexpr float LINES_PER_PAGE = 54;  // the line count starts at 5: 50 members a page
constexpr std::array<records::WorkFile, 1> WORK_FILES = {records::WorkFile::WORKDETL_DAT};

// A WORKDETL.DAT record: one extracted member.
struct Summary {
  float id = 0;          // bytes 1-4
  std::string name;      // 5-24
  std::string rank;      // 25-28
  float rate = 0;        // 29-32, the hourly rate of the chosen month
  hours::MemberHours h;  // 33-48: month hours and dollars, year hours and dollars
};                       // 49-75 not written (blanks)

std::string summary_record(const Summary& s) {
  std::string r;
  hours::append_single(r, s.id);
  r += s.name;
  r += s.rank;
  for (float v : {s.rate, s.h.month_hours, s.h.month_dollars, s.h.year_hours, s.h.year_dollars})
    hours::append_single(r, v);
  r.resize(SUMMARY_LENGTH, ' ');
  return r;
}

Summary read_summary(std::string_view r) {
  Summary s;
  s.id = hours::single_at(r, 0);
  s.name = r.substr(4, 20);
  s.rank = r.substr(24, 4);
  s.rate = hours::single_at(r, 28);
  s.h.month_hours = hours::single_at(r, 32);
  s.h.month_dollars = hours::single_at(r, 36);
  s.h.year_hours = hours::single_at(r, 40);
  s.h.year_dollars = hours::single_at(r, 44);
  return s;
}

// The four listings, in the order they are printed.
enum class Listing { MONTH, YEAR, NOT_TRAINED, SUMMARY };

struct Rpt15 : frame::ReportRun {
  using ReportRun::ReportRun;
  int month = 0;  // 1..12
  int slot = 0;   // its month slot: July is 1
  std::string month_text, last_day;
  records::RandomFile data01, data02, data05, workdetl;
  // The listing being printed: its pages, the members listed and their sums.
  frame::PageFrame frame;
  float hours_total = 0, dollars_total = 0;
};

// The month's texts and the data files.
void prepare(Rpt15& r) {
  r.slot = records::month_slot(r.month);
  r.month_text = framework::zero_pad(static_cast<float>(r.month), 2);
  r.last_day = hours::last_day(r.slot, records::number_text(r.date.year));
  records::open_data_file(r.con, r.data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::open_data_file(r.con, r.data02, "DATA02.DAT", records::ACTIVITY_LENGTH);
  records::open_data_file(r.con, r.data05, "DATA05.DAT", records::RATES_LENGTH);
}

// A summary record for every current member in DATA01.DAT record order.
// A member without a rate record or with activity records missing ends the
// report with a message: the listings would otherwise look complete.
void extract(Rpt15& r) {
  records::WorkFileWriter writer(r.con, records::WorkFile::WORKDETL_DAT);
  records::PersonRecord person;
  records::RatesRecord rates;
  records::RecordWalk walk(r.con, r.data01);
  while (walk.next(person)) {
    const std::size_t n = walk.record;
    if (records::read_rates(r.data05, n, rates))
      frame::leave_for_menu(
          r.con, r.out,
          hours::cut_short(hours::missing_record_message(n, r.data05.name()), WORK_FILES));
    const Summary s{
        .id = person.id,
        .name = person.name,
        .rank = person.rank,
        .rate = rates.rates[r.slot - 1],
        .h = hours::member_hours(r.out, r.data02, person, n, r.slot, &rates, WORK_FILES)};
    writer.append(summary_record(s));
  }
  writer.finish();
  records::open_data_file(r.con, r.workdetl, "WORKDETL.DAT", SUMMARY_LENGTH);
}

// The page heading of a listing, on a page that starts as start says; the line
// count starts at 5.
void print_heading(Rpt15& r, Listing listing, frame::PageStart start) {
  framework::Printout& out = r.out;
  const std::string range = hours::month_range(r.month_text, r.last_day, r.date.year);
  frame::begin_page(out, start, r.frame.page);
  out.end_line();
  if (listing == Listing::SUMMARY) {
    out.at(30, "MONTHLY TRAINING HOUR SUMMARY")
        .at(71, "PAGE")
        .number(r.frame.page, "####")
        .end_line();
    out.at(35, range).end_line();
    out.end_line();
    out.at(16, "NAME").at(30, "RANK").at(38, "RATE").at(46, "M-T-D HOURS").at(60, "REIMB AMT");
    out.end_line().end_line();
    r.frame.lines = 5;
    return;
  }
  out.at(34, "TRAINING HOUR SUMMARY").at(71, "PAGE").number(r.frame.page, "####").end_line();
  if (listing == Listing::YEAR)
    out.at(35, "Y-T-D AS OF " + r.month_text + "-" + r.last_day + "-" + r.date.year).end_line();
  else
    out.at(35, range).end_line();
  out.end_line();
  out.at(15, "NAME").at(31, "RANK");
  switch (listing) {
    case Listing::MONTH:
      out.at(40, "M-T-D HOURS").at(56, "M-T-D REIMB DOLLARS").end_line().end_line();
      break;
    case Listing::YEAR:
      out.at(40, "Y-T-D HOURS").at(56, "Y-T-D REIMB DOLLARS").end_line().end_line();
      break;
    default:  // the first member follows the column headings directly
      out.at(40, "M-T-D HOURS").end_line();
      break;
  }
  r.frame.lines = 5;
}

// Whether a member is listed: the first and the last listing take those who
// trained in the month, the third those who did not.
bool listed(Listing listing, const Summary& s) {
  switch (listing) {
    case Listing::YEAR:
      return true;
    case Listing::NOT_TRAINED:
      return !(s.h.month_hours > 0);
    default:
      return s.h.month_hours != 0;
  }
}

void print_detail(Rpt15& r, Listing listing, const Summary& s) {
  framework::Printout& out = r.out;
  float hours = s.h.month_hours, dollars = s.h.month_dollars;
  if (listing == Listing::YEAR) hours = s.h.year_hours, dollars = s.h.year_dollars;
  switch (listing) {
    case Listing::MONTH:
      out.at(8, s.name).at(31, s.rank).at(43, hours, "###.#").at(58, dollars, "####.##");
      break;
    case Listing::YEAR:
      out.at(8, s.name).at(31, s.rank).at(43, hours, "###.#").at(55, dollars, "#######.##");
      break;
    case Listing::NOT_TRAINED:
      out.at(8, s.name).at(31, s.rank).at(43, hours, "###.#");
      break;
    case Listing::SUMMARY:
      out.at(8, s.name).at(30, s.rank).at(35, s.rate, "##.####").at(49, hours, "###.#");
      out.at(58, dollars, "#######.##");
      break;
  }
  out.end_line();
  r.hours_total += hours;
  r.dollars_total += dollars;
  r.frame.lines += 1;
  r.frame.entries += 1;
}

void print_totals(Rpt15& r, Listing listing) {
  framework::Printout& out = r.out;
  out.end_line();
  out.at(8, "TOTAL ACTIVE -").text(frame::plain_number(r.frame.entries));
  if (listing == Listing::SUMMARY)
    out.at(48, r.hours_total, "####.#").at(57, r.dollars_total, "########.##");
  else
    out.at(41, r.hours_total, "#####.#").at(55, r.dollars_total, "#######.##");
  out.end_line();
}

// One listing from its own page 1: the first begins on the paper where the last
// report ended, every other one on a new page.
void print_listing(Rpt15& r, Listing listing) {
  r.frame.page = r.frame.lines = r.frame.entries = r.hours_total = r.dollars_total = 0;
  print_heading(
      r, listing,
      listing == Listing::MONTH ? frame::PageStart::ON_THE_PAPER : frame::PageStart::FORM_FEED);
  for (std::size_t w = 1; w <= r.workdetl.count(); ++w) {
    const Summary s = read_summary(r.workdetl.record(w));
    if (!listed(listing, s)) continue;
    print_detail(r, listing, s);
    if (r.frame.lines > LINES_PER_PAGE) print_heading(r, listing, frame::PageStart::FORM_FEED);
  }
  if (listing != Listing::NOT_TRAINED) print_totals(r, listing);
}

// Printing: the four listings, and the paper to the top of a new page.
void print_listings(Rpt15& r) {
  frame::show_please_wait(r.con);
  for (Listing listing : {Listing::MONTH, Listing::YEAR, Listing::NOT_TRAINED, Listing::SUMMARY})
    print_listing(r, listing);
  r.out.form_feed();
}

}  // namespace

void rpt15(framework::Console& con) {
  Rpt15 r(con);
  // 1. Start-up, and the date handed over by the menu.
  framework::setup_function_keys(con);
  r.date = records::read_report_date();
  // 2. The month; F1 goes back to the menu without printing anything.
  r.month = hours::enter_month(con);
  if (r.month == 0) frame::leave_for_menu(con, r.out, {.eject = frame::Eject::NEVER});
  // 3. The wait, the month's texts, the files.
  frame::show_please_wait(con);
  prepare(r);
  // 4. One summary record a member, in the work file made anew; from here on
  // every way out, a signal included, removes it (the writer sees to that).
  extract(r);
  // 5. The four listings, again from the same records on "Y", the question written
  // over "PLEASE WAIT".
  frame::print_until_no(con, frame::Closing::OVER_WAIT, r.date, {.month = r.month_text},
                        [&] { print_listings(r); });
  // 6. "N": the work file goes, and back to the menu (the printing ended with a
  // form feed).
  r.workdetl.close();
  frame::leave_for_menu(con, r.out, {.eject = frame::Eject::PAGE_BEGUN, .work_files = WORK_FILES});
}

}  // namespace programs
