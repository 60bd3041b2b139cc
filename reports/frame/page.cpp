// The mark of a page begun, and the top of a page.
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
  // Comes before the title because it raises frame.page: a repeat copy reset to 0 prints 1, still
  // after a form feed.
  begin_page(out, frame);
  out.end_line();
  out.at(title_column, title).at(60, date.dashed()).at(70, "PAGE").at(75, frame.page, "####");
  out.end_line();
  out.end_line();
}

}  // namespace frame
