// What the lists of a member an entry share (the name and address list, the
// selected information list, the seniority list, the EMS call list): the page
// counted in lines with a new page once the count passes 54, the total line, the
// run repeated for every "Y", and the walk in ID order of the lists that take
// their members from the index.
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
#include "reports/frame/report.h"

namespace linelist {

// A page ends once its line count passes this: 50 members after a heading that
// counts 5 lines, 51 after one that counts 4, 17 entries of three lines after
// one that counts 4.
inline constexpr float PAGE_LIMIT = 54;

// How a list lays out its entries.
struct Layout {
  int total_column = 9;   // where the count of the total line stands
  float entry_lines = 1;  // the lines a member's entry counts
};

// The printed pages of one list.
struct LineList : frame::ReportRun {
  LineList(framework::Console& console, Layout list_layout)
      : ReportRun(console), layout(list_layout) {}

  Layout layout;
  frame::PageFrame frame;
  std::function<void()> heading;  // the page top and column headings; sets frame.lines

  // "PLEASE WAIT", the page frame from the start, and the first heading.
  void begin();
  // After a member's entry: its lines and one member more, and a new page when
  // the page is full (also after the last member).
  void counted();
  // The total line.
  void end();
};

// A list in ID order: opens DATA01.DAT and DATA01.IDX, reads the date, and prints
// until "N", then leaves for the menu. Each run walks the members in ID order,
// deleted members left out; an index entry naming a record beyond the end of
// DATA01.DAT ends the list there. member_entry prints a member's entry, or
// returns false for a member the list leaves out.
[[noreturn]] void print_in_id_order(
    LineList& list, const std::function<bool(const records::PersonRecord&)>& member_entry);

}  // namespace linelist
