// RPT02, report 2: the name and address listing by shift. The members in order of
// their present assignment (the shift) and, within it, of their names, with the
// three-line entries of the name and address listing; each shift on pages of its
// own numbered from 1, with its own total line. The first run writes the key file
// DATA01.RDX and has SORTER sort it; started again by SORTER, it prints.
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

// A key of DATA01.RDX: assignment (5), name (20), the DATA01.DAT record number (6
// digits); bytes 32-33 are blanks.
constexpr personnel::SortedList LIST = {
    .program = "RPT02", .kind = '1', .file = records::WorkFile::DATA01_RDX, .length = 33};

struct Rpt02 : frame::ReportRun {
  using ReportRun::ReportRun;
  records::RandomFile data01, keys;
  records::PersonRecord person;
  // 17 members a page: the counter is 5 after the heading, 56 after 17 entries.
  personnel::ShiftPages<float> pages{
      out, {.heading_lines = 5, .entry_lines = 3}, [this] { heading(); }};

  void heading() {
    out.at(21, "NAME AND ADDRESS LIST").at(60, date.dashed()).at(70, "PAGE");
    out.at(75, pages.page(), "####").end_line();
    out.at(2, "SHIFT - ").text(pages.shift()).end_line();
    out.end_line();
    out.at(9, "NAME").at(31, "ADDRESS").at(63, "TELEPHONE").end_line();
    out.end_line();
  }
};

// Phase 1: a key for every member who is not deleted, in record order, then the
// key file to SORTER.
[[noreturn]] void write_keys(Rpt02& r) {
  records::WorkFileWriter keys(r.con, LIST.file);
  records::RecordWalk walk(r.con, r.data01);
  while (walk.next(r.person)) {
    std::string key = r.person.assignment + r.person.name + framework::zero_pad(walk.record, 6);
    key.resize(LIST.length, ' ');
    keys.append(key);
  }
  keys.finish();
  records::hand_to_sorter(r.con, LIST.file, LIST.program, LIST.kind, LIST.length);
}

// Phase 2, one run: the members of the sorted keys, shift by shift. A key naming
// a record beyond the end of DATA01.DAT (the file shrank between the phases) ends
// the listing there.
void print_list(Rpt02& r) {
  r.pages.begin();
  for (std::size_t k = 1; k <= r.keys.count(); ++k) {
    float n = records::number_text(r.keys.record(k).substr(25, 6));
    if (n < 1 || records::read_person(r.data01, static_cast<std::size_t>(n), r.person)) {
      records::leave_if_changed(r.con);
      records::note_damage(r.con,
                           "LIST ENDED: KEY " + std::to_string(k) +
                               " OF WORK FILE DATA01.RDX PAST END OF DATA01.DAT",
                           records::DamageIn::WORK_FILE);
      break;
    }
    records::unpack_person(r.person);
    r.pages.entry(r.person.assignment);
    personnel::print_address_entry(r.out, r.person);
    r.pages.counted();
  }
  r.pages.end();
}

}  // namespace

void rpt02(framework::Console& con) {
  // 1. Start-up; the wait is shown once, for both phases.
  framework::setup_function_keys(con);
  Rpt02 r(con);
  frame::show_please_wait(con);
  bool sorted = records::sorted_records_ready(con, LIST.program, LIST.kind, LIST.file, LIST.length);
  records::open_data_file(con, r.data01, "DATA01.DAT", records::PERSON_LENGTH);
  // 2. Phase 1: the keys, and SORTER.
  if (!sorted) write_keys(r);
  // 3. Phase 2: the date, the sorted keys, and the list until "N"; the question
  //    stays on the screen while a further copy prints.
  personnel::open_sorted(con, LIST, r.date, r.keys);
  frame::print_until_no(con, frame::Closing::CLEARED_SCREEN, r.date, {}, [&] { print_list(r); });
  // 4. "N": the work file goes, the paper to the top of a new page, back to the menu.
  frame::leave_for_menu(con, r.out, {.work_files = {&LIST.file, 1}});
}

}  // namespace programs
