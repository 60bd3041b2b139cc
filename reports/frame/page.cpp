// The top of a page and the total line.
#include "reports/frame/page.h"

#include "reports/frame/run.h"

namespace frame {

void page_begun(framework::Printout& out) {
  framework::Console& con = out.console();
  // The run's way out with a message, for the layers below the reports too.
  if (!con.report_way_out)
    con.report_way_out = [&out](std::string_view message) {
      leave_for_menu(out.console(), out, {.message = message, .eject = Eject::PAGE_BEGUN});
    };
}

void start_page(framework::Printout& out, PageFrame& frame, int title_column,
                std::string_view title, const records::ReportDate& date) {
  begin_page(out, frame);
  out.end_line();
  out.at(title_column, title).at(60, date.dashed()).at(70, "PAGE").at(75, frame.page, "####");
  out.end_line();
  out.end_line();
}

void print_total_line(framework::Printout& out, const PageFrame& frame, int column) {
  out.end_line();
  out.at(column, frame.entries, "####").at(column + 5, "- TOTAL").end_line();
}

}  // namespace frame
