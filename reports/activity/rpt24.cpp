// RPT24, report 24: annual activity by individual with rates. As RPT23, and under
// every line of hours the amounts of its categories, each month's hours priced at
// the member's rate for that month, with a line of the amount totals by level.
// Its title is RPT23's: no "W/ RATES". An ID number is looked up however
// its entry ended.
#include "reports/activity/byindividual.h"
#include "reports/programs.h"

void programs::rpt24(framework::Console& con) {
  activity::run_by_individual(con, {.title = "ANNUAL ACTIVITY BY INDIVIDUAL",
                                    .period = activity::Period::ANNUAL,
                                    .amount_mask = "#,###.##"});
}
