// What the personnel lists share: the three-line name-and-address entry, and the
// pages of the lists by shift, each shift on pages of its own numbered from 1 with
// its own total line, printed again for every "Y" to the closing question.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/console.h"
#include "framework/printout.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/person.h"
#include "records/sortreq.h"
#include "reports/frame/page.h"

namespace personnel {

// A page ends once its line count passes this.
inline constexpr int PAGE_LIMIT = 54;

// A member's entry in the name and address lists, three printed lines: name,
// street and telephone from column 9; city, state and ZIP under the street; an
// empty line. Without area code the number moves right; without exchange it is
// left out and the line is ended by the tab stop that begins the second line.
void print_address_entry(framework::Printout& out, const records::PersonRecord& person);

// The pages of one run of a list grouped by shift, for entries that come in the
// order of their shift. Each shift starts on a page of its own, numbered from 1,
// whose heading names it; a list with totals ends every shift with the count of
// its entries. Count is what the list keeps its page number and line counter in:
// single-precision values, or 16-bit integers.
template <typename Count>
class ShiftPages {
 public:
  struct Layout {
    Count heading_lines = 0;  // the line counter after a heading
    Count entry_lines = 1;    // the lines an entry counts
    bool totals = true;       // each shift ends with its total line, count at column 9
  };

  // heading prints a page's heading from its title line on; the form feed, the
  // empty line above the title and the page number are done here.
  ShiftPages(framework::Printout& out, Layout layout, std::function<void()> heading)
      : out_(out), layout_(layout), heading_(std::move(heading)) {}

  // The run from the start: no shift in hand, page number and counts 0. Whether
  // the program has printed its first page, the one page without a form feed
  // before it, is kept across runs.
  void begin();
  // Before an entry of shift: the first entry starts the first page; an entry of
  // another shift ends the shift in hand and starts its own on page 1.
  void entry(std::string_view shift);
  // After an entry's lines: they are counted, and once the page is full the next
  // page is begun (also after the last entry, whose page then holds only the
  // heading and the total line).
  void counted();
  // The end of the run: the last shift's total line; with no entries at all, the
  // total line of 0 alone.
  void end();

  const std::string& shift() const { return shift_; }
  Count page() const { return frame_.page; }

 private:
  void heading();
  void total_line();

  framework::Printout& out_;
  Layout layout_;
  std::function<void()> heading_;
  std::string shift_;
  bool in_shift_ = false;
  frame::BasicPageFrame<Count> frame_;  // the entries are the shift's
};

extern template class ShiftPages<float>;
extern template class ShiftPages<int16_t>;

// A list printed from a sorted work file: the program, its request kind, its work
// file and the work file's record length.
struct SortedList {
  std::string_view program;
  char kind = '1';
  records::WorkFile file;
  std::size_t length = 0;
};

// The extraction phase of a list in ID order: "PLEASE WAIT", a work record made by
// record_of (blank-filled to the record length) for every member who is not
// deleted, then the work file to SORTER. An index entry naming a record beyond the
// end of DATA01.DAT ends the walk there.
[[noreturn]] void sort_listed_members(
    framework::Console& con, const SortedList& list,
    const std::function<std::string(const records::PersonRecord&)>& record_of);

// The start of the printing phase: the report date, then the sorted work file.
void open_sorted(framework::Console& con, const SortedList& list, records::ReportDate& date,
                 records::RandomFile& work);

}  // namespace personnel
