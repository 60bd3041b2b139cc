// RPT23, report 23: annual activity by individual. Prints one page per member (one
// member by ID number, or every listed member): the hours of the 28 categories at
// each of the three levels added up over the twelve months of the record year,
// and the level totals. An ID number entry ended by "-" or a function key other
// than F1 is asked again, not looked up.
#include "reports/activity/byindividual.h"
#include "reports/programs.h"

void programs::rpt23(framework::Console& con) {
  activity::run_by_individual(con, {.title = "ANNUAL ACTIVITY BY INDIVIDUAL",
                                    .period = activity::Period::ANNUAL,
                                    .id_exits = records::IdExits::ASKED_AGAIN});
}
