// The page frame every report prints with: the page and line counters, the top
// of a page and the total line.
#pragma once

#include <string_view>

#include "framework/printout.h"
#include "records/handoff.h"

namespace frame {

// Page-frame state of one run of a report: the page number, the line counter
// and the entry count. Count is what the report keeps its page number and line
// counter in: a single-precision value (PageFrame), or a 16-bit integer.
template <typename Count>
struct BasicPageFrame {
  Count page = 0;
  Count lines = 0;
  float entries = 0;
  bool first_page_done = false;  // lives as long as the program
};
using PageFrame = BasicPageFrame<float>;

// How a page starts: with a form feed line (the page before it ends), or on the
// paper where the printing stands.
enum class PageStart { FORM_FEED, ON_THE_PAPER };

// Marks the page begun for the way out: from here a report that cannot go on
// says so on this page (leave_for_menu).
void page_begun(framework::Printout& out);

// The start of every page: the form feed line start asks for, and the page number
// one up. Count is what the report keeps its page number in (a single-precision
// value, or a 16-bit integer); the heading follows.
template <typename Count>
void begin_page(framework::Printout& out, PageStart start, Count& page) {
  if (start == PageStart::FORM_FEED) out.form_feed();
  page += 1;
  page_begun(out);
}
// The start most pages have: a form feed line on every page but the program's
// first.
template <typename Count>
void begin_page(framework::Printout& out, bool& first_page_done, Count& page) {
  const PageStart start = first_page_done ? PageStart::FORM_FEED : PageStart::ON_THE_PAPER;
  first_page_done = true;
  begin_page(out, start, page);
}
template <typename Count>
void begin_page(framework::Printout& out, BasicPageFrame<Count>& frame) {
  begin_page(out, frame.first_page_done, frame.page);
}

// The top of a page: begin_page, an empty line, the title at title_column with
// the date at 60, "PAGE" at 70 and the page number "####" at 75, and the empty
// line under it. The caller then prints its column headings and the empty line
// after them, and sets the line counter.
void start_page(framework::Printout& out, PageFrame& frame, int title_column,
                std::string_view title, const records::ReportDate& date);

// An empty line, then the entry count "####" at column and "- TOTAL" at column + 5.
template <typename Count>
void print_total_line(framework::Printout& out, const BasicPageFrame<Count>& frame, int column) {
  out.end_line();
  out.at(column, frame.entries, "####").at(column + 5, "- TOTAL").end_line();
}

}  // namespace frame
