// RPT20, report 20: monthly activity by individual with rates. As RPT19, and under
// every line of hours the amounts of its categories priced at the member's hourly
// rate for the month, with a second totals line of the amounts by level. Its title
// is RPT19's: no "W/ RATES".
#include "reports/activity/byindividual.h"
#include "reports/programs.h"

void programs::rpt20(framework::Console& con) {
  activity::run_by_individual(con, {.title = "MONTHLY ACTIVITY BY INDIVIDUAL",
                                    .period = activity::Period::MONTHLY,
                                    .amount_mask = "#####.##"});
}
