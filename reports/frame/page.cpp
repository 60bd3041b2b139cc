// The top of a page and the total line.
#include "reports/frame/page.h"

namespace frame {

void start_page(framework::Printout& out, PageFrame& frame, int title_column,
                std::string_view title, const records::ReportDate& date) {
  // Comes before the title because it raises frame.page: a repeat copy reset to 0 prints 1, still
  // after a form feed.
  begin_page(out, frame);
  out.end_line();
  out.at(title_column, title).at(60, date.dashed()).at(70, "PAGE").at(75, frame.page, "####");
  out.end_line();
  out.end_line();
}

void print_total_line(framework::Printout& out, const PageFrame& frame, int column) {
  // These two lines bypass frame.lines, so the total never starts a page.
  out.end_line();
  out.at(column, frame.entries, "####").at(column + 5, "- TOTAL").end_line();
}

}  // namespace frame
