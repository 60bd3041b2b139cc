// RPT22, report 22: monthly activity by level and category with rates. As RPT21,
// and every member's hours are also priced at the member's rate for the month:
// each member's amount of a category is rounded to the cent before it is added.
// Its entry screen shows the title. "N" to the closing question starts again with
// another month.
#include "reports/activity/bylevel.h"
#include "reports/frame/pieces.h"
#include "reports/programs.h"

void programs::rpt22(framework::Console& con) {
  const framework::Form form_d =
      frame::month_form({{1, 22, "MONTHLY ACTIVITY BY LEVEL AND CATEGORY"}});
  activity::run_by_level(con, {.title = "MONTHLY ACTIVITY BY LEVEL AND CATEGORY",
                               .period = activity::Period::MONTHLY,
                               .month_form = &form_d,
                               .amount_mask = "#,###.##"});
}
