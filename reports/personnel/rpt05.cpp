// RPT05, report 5: the seniority list by shift. Shift by shift, the members in
// order of their seniority number (as text) with name and appointment date; each
// shift on pages of its own numbered from 1, without totals. The first run writes
// WORKDETL.DAT and has SORTER sort it (request kind "2"); started again by SORTER,
// it prints.
#include <cstdint>
#include <string>

#include "framework/console.h"
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/person.h"
#include "records/sortreq.h"
#include "reports/frame/report.h"
#include "reports/frame/run.h"
#include "reports/personnel/personnel.h"
#include "reports/programs.h"

namespace programs {

namespace {

// A work record of WORKDETL.DAT: assignment (5), seniority number (3), name (20),
// appointment date (6); bytes 35-40 are blanks. The whole record is the sort key.
constexpr personnel::SortedList LIST = {
    .program = "RPT05", .kind = '2', .file = records::WorkFile::WORKDETL_DAT, .length = 40};

struct Rpt05 : frame::ReportRun {
  using ReportRun::ReportRun;
  records::RandomFile work;
  // 50 members a page: the counter is 5 after the heading. The page number and
  // line counter are 16-bit integers.
  personnel::ShiftPages<int16_t> pages{
      out, {.heading_lines = 5, .entry_lines = 1, .totals = false}, [this] { heading(); }};

  void heading() {
    out.at(11, "SENIORITY LIST - SHIFT ").text(pages.shift());
    out.at(58, "DATE ").text(date.dashed());
    out.at(73, "PAGE ").number(pages.page(), "###").end_line();
    out.end_line();
    out.at(26, "NAME").at(47, "DATE APP").end_line();
    out.end_line();
  }
};

// Phase 2, one run: the sorted work records, shift by shift.
void print_list(Rpt05& r) {
  frame::show_please_wait(r.con);
  r.pages.begin();
  for (std::size_t k = 1; k <= r.work.count(); ++k) {
    std::string_view record = r.work.record(k);
    r.pages.entry(record.substr(0, 5));
    r.out.at(26, record.substr(8, 20)).at(47, framework::date_text(record.substr(28, 6)));
    r.out.end_line();
    r.pages.counted();
  }
  r.pages.end();
}

}  // namespace

void rpt05(framework::Console& con) {
  // 1. Start-up and the phase test.
  framework::setup_function_keys(con);
  Rpt05 r(con);
  // 2. Phase 1: the work file in ID order, and SORTER.
  if (!records::sorted_records_ready(con, LIST.program, LIST.kind, LIST.file, LIST.length))
    personnel::sort_listed_members(con, LIST, [](const records::PersonRecord& p) {
      return p.assignment + p.seniority + p.name + p.appointed_date;
    });
  // 3. Phase 2: the date, the sorted work file, and the list until "N".
  personnel::open_sorted(con, LIST, r.date, r.work);
  frame::print_until_no(con, frame::Closing::CLEARED_SCREEN, r.date, {}, [&] { print_list(r); });
  // 4. "N": the work file goes, the paper to the top of a new page, back to the menu.
  frame::leave_for_menu(con, r.out, {.work_files = {&LIST.file, 1}});
}

}  // namespace programs
