// RPT21, report 21: monthly activity by level and category. Asks for a month and
// prints one page of the hours that all current members logged in it, added up by
// level and category. "N" to the closing question starts again with another month.
#include "reports/activity/bylevel.h"
#include "reports/programs.h"

namespace {

const framework::Form FORM_D = {
    .fields = 1,
    .texts = {{1, 1, "FORM-D"}, {1, 71, "F1 = MENU"}, {7, 31, "SELECT MONTH  __"}},
};

}  // namespace

void programs::rpt21(framework::Console& con) {
  activity::run_by_level(con, {.title = "MONTHLY ACTIVITY BY LEVEL AND CATEGORY",
                               .period = activity::Period::MONTHLY,
                               .month_form = &FORM_D,
                               .empty_lines_before_body = 2,
                               .empty_lines_after_totals = 1});
}
