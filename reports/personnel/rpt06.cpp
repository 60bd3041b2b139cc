// RPT06, report 6: the hire back list. Shift by shift and in seniority order, a
// call list with name, telephone, current assignment, rank and three pairs of
// marks for the caller to fill in; each shift on pages of its own numbered from 1,
// with its own total line. The first run writes WORKDETL.DAT and has SORTER sort
// it; started again by SORTER, it prints.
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

// A work record of WORKDETL.DAT, 55 bytes; the sort key is the assignment, the
// seniority number and the name at its start.
constexpr personnel::SortedList LIST = {
    .program = "RPT06", .kind = '1', .file = records::WorkFile::WORKDETL_DAT, .length = 55};
struct WorkRecord {
  std::string assignment;  // 1-5
  std::string seniority;   // 6-8
  std::string name;        // 9-28
  float area_code = 0;     // 29-32, single-precision value
  float exchange = 0;      // 33-36, single-precision value
  float line_number = 0;   // 37-40, single-precision value
  std::string shown;       // 41-45, the assignment again, printed
  std::string rank;        // 46-49; 50-55 are blanks
};

void append_single(std::string& record, float value) {
  unsigned char bytes[4];
  records::float_to_single(value, bytes);
  record.append(reinterpret_cast<const char*>(bytes), 4);
}

float single_at(std::string_view record, std::size_t at) {
  return records::single_to_float(reinterpret_cast<const unsigned char*>(record.data()) + at);
}

std::string work_record(const records::PersonRecord& p) {
  std::string r = p.assignment + p.seniority + p.name;
  append_single(r, p.area_code);
  append_single(r, p.exchange);
  append_single(r, p.line_number);
  r += p.assignment + p.rank;
  return r;
}

WorkRecord unpack_work_record(std::string_view r) {
  return {.assignment = std::string(r.substr(0, 5)),
          .seniority = std::string(r.substr(5, 3)),
          .name = std::string(r.substr(8, 20)),
          .area_code = single_at(r, 28),
          .exchange = single_at(r, 32),
          .line_number = single_at(r, 36),
          .shown = std::string(r.substr(40, 5)),
          .rank = std::string(r.substr(45, 4))};
}

struct Rpt06 : frame::ReportRun {
  using ReportRun::ReportRun;
  records::RandomFile work;
  // 51 members a page: the counter is 4 after the heading.
  personnel::ShiftPages<float> pages{
      out, {.heading_lines = 4, .entry_lines = 1}, [this] { heading(); }};

  void heading() {
    out.at(11, "HIRE BACK LIST - SHIFT ").text(pages.shift());
    out.at(58, "DATE ").text(date.dashed());
    out.at(73, "PAGE ").number(pages.page(), "###").end_line();
    out.end_line();
    out.at(1, "NAME").at(23, "TELEPHONE").at(38, "CURR ASSIGN").at(52, "RANK");
    out.at(58, "N/A     N/A     A/P").end_line();
    out.end_line();
  }

  void print_member(const WorkRecord& m) {
    out.at(1, m.name);
    out.at(23, records::telephone_text(m.area_code, m.exchange, m.line_number));
    out.at(41, m.shown).at(52, m.rank).at(58, "_ _     _ _     _ _").end_line();
  }
};

// Phase 2, one run: the sorted work records, shift by shift.
void print_list(Rpt06& r) {
  frame::show_please_wait(r.con);
  r.pages.begin();
  for (std::size_t k = 1; k <= r.work.count(); ++k) {
    WorkRecord m = unpack_work_record(r.work.record(k));
    r.pages.entry(m.assignment);
    r.print_member(m);
    r.pages.counted();
  }
  r.pages.end();
}

}  // namespace

void rpt06(framework::Console& con) {
  // 1. Start-up and the phase test.
  framework::setup_function_keys(con);
  Rpt06 r(con);
  // 2. Phase 1: the work file in ID order, and SORTER.
  if (!records::sorted_records_ready(con, LIST.program, LIST.kind, LIST.file, LIST.length))
    personnel::sort_listed_members(con, LIST, work_record);
  // 3. Phase 2: the date, the sorted work file, and the list until "N".
  personnel::open_sorted(con, LIST, r.date, r.work);
  frame::print_until_no(con, frame::Closing::CLEARED_SCREEN, r.date, {}, [&] { print_list(r); });
  // 4. "N": the work file goes, the paper to the top of a new page, back to the menu.
  frame::leave_for_menu(con, r.out, {.work_files = {&LIST.file, 1}});
}

}  // namespace programs
