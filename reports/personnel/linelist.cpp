// The pages, the repeated run and the walk in ID order of the lists of a member
// an entry.
#include "reports/personnel/linelist.h"

#include "framework/forms.h"
#include "reports/frame/page.h"
#include "reports/frame/run.h"

namespace linelist {

void LineList::begin() {
  frame::show_please_wait(con);
  // The counts go back to zero before heading() runs, because heading() sets frame.lines itself
  // and a repeated run must not carry on the last one's page number or member count.
  frame.page = frame.lines = frame.entries = 0;
  heading();
}

void LineList::counted() {
  frame.lines += layout.entry_lines;
  frame.entries += 1;
  if (frame.lines > PAGE_LIMIT) heading();
}

void LineList::end() { frame::print_total_line(out, frame, layout.total_column); }

void print_in_id_order(LineList& list,
                       const std::function<bool(const records::PersonRecord&)>& member_entry) {
  framework::Console& con = list.con;
  records::RandomFile data01, idx;
  records::open_data_file(con, data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::open_data_file(con, idx, "DATA01.IDX", records::INDEX_LENGTH);
  list.date = records::read_report_date();
  records::PersonRecord person;
  frame::print_until_no(con, frame::Closing::CLEARED_SCREEN, list.date, {}, [&] {
    list.begin();
    // The walk is made inside the run, so each "Y" starts again at the first index entry while the
    // files stay open.
    records::IndexWalk walk(con, idx, data01);
    while (walk.next(person))
      if (member_entry(person)) list.counted();
    list.end();
  });
  frame::leave_to_menu(con, list.out);
}

}  // namespace linelist
