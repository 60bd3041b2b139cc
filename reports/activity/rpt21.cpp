// RPT21, report 21: monthly activity by level and category. Asks for a month and
// prints one page of the hours that all current members logged in it, added up by
// level and category. "N" to the closing question starts again with another month.
#include "reports/activity/bylevel.h"
#include "reports/frame/pieces.h"
#include "reports/programs.h"

void programs::rpt21(framework::Console& con) {
  const framework::Form form_d = frame::month_form();
  activity::run_by_level(con, {.title = "MONTHLY ACTIVITY BY LEVEL AND CATEGORY",
                               .period = activity::Period::MONTHLY,
                               .month_form = &form_d,
                               .empty_lines_before_body = 2,
                               .empty_lines_after_totals = 1});
}
