// RPT25, report 25: annual activity by level and category. Has no entry screen:
// prints at once one page of the hours that all current members logged in the
// twelve months of the record year, added up by level and category.
#include "reports/activity/bylevel.h"
#include "reports/programs.h"

void programs::rpt25(framework::Console& con) {
  activity::run_by_level(
      con, {.title = "ANNUAL ACTIVITY BY LEVEL AND CATEGORY", .period = activity::Period::ANNUAL});
}
