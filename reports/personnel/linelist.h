// What the lists of one printed line a member share (the selected information
// list, the seniority list, the EMS call list): the page counted in lines with a
// new page once the count passes 54, the total line, the run repeated for every
// "Y", and the walk in ID order of the two lists that take their members from the
// index.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/console.h"
#include "framework/printout.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/person.h"
#include "reports/frame/page.h"

namespace linelist {

// A page ends once its line count passes this: 50 members after a heading that
// counts 5 lines, 51 after one that counts 4.
inline constexpr float PAGE_LIMIT = 54;

// The printed pages of one list.
struct LineList {
  LineList(framework::Console& console, int total)
      : con(console), out(console), total_column(total) {}

  framework::Console& con;
  framework::Printout out;
  frame::PageFrame frame;
  records::ReportDate date;
  int total_column;               // where the count of the total line stands
  std::function<void()> heading;  // the page top and column headings; sets frame.lines

  // "PLEASE WAIT", the page frame from the start, and the first heading.
  void begin();
  // After a member's line: one line and one member more, and a new page when the
  // page is full (also after the last member).
  void counted();
  // The total line.
  void end();
};

// A list in ID order: opens DATA01.DAT and DATA01.IDX, reads the date, and prints
// until "N", then leaves for the menu. Each run walks the members in ID order,
// deleted members left out; an index entry naming a record beyond the end of
// DATA01.DAT ends the list there. member_line prints a member's line, or returns
// false for a member the list leaves out.
[[noreturn]] void print_in_id_order(
    LineList& list, const std::function<bool(const records::PersonRecord&)>& member_line);

}  // namespace linelist
