// RPT19, report 19: monthly activity by individual. For a chosen month prints one
// page per member (one member by ID number, or every listed member): the hours of
// the 28 categories at each of the three levels, and the level totals.
#include "reports/activity/byindividual.h"
#include "reports/programs.h"

void programs::rpt19(framework::Console& con) {
  activity::run_by_individual(
      con, {.title = "MONTHLY ACTIVITY BY INDIVIDUAL", .period = activity::Period::MONTHLY});
}
