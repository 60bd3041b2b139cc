// RPT26, report 26: annual activity by level and category with rates. As RPT25,
// and the hours are also priced: each month's hours at the member's rate for that
// month, every month's amount rounded to the cent before it is added.
#include "reports/activity/bylevel.h"
#include "reports/programs.h"

void programs::rpt26(framework::Console& con) {
  activity::run_by_level(con, {.title = "ANNUAL ACTIVITY BY LEVEL AND CATEGORY",
                               .period = activity::Period::ANNUAL,
                               .amount_mask = "#####.##"});
}
