// RPT22, report 22: monthly activity by level and category with rates. As RPT21,
// and every member's hours are also priced at the member's rate for the month:
// each member's amount of a category is rounded to the cent before it is added.
// Its entry screen shows the title. "N" to the closing question starts again with
// another month.
#include "reports/activity/bylevel.h"
#include "reports/programs.h"

namespace {

const framework::Form FORM_D = {
    .fields = 1,
    .texts = {{1, 1, "FORM-D"},
              {1, 71, "F1 = MENU"},
              {7, 31, "SELECT MONTH  __"},
              {1, 22, "MONTHLY ACTIVITY BY LEVEL AND CATEGORY"}},
};

}  // namespace

void programs::rpt22(framework::Console& con) {
  activity::run_by_level(con, {.title = "MONTHLY ACTIVITY BY LEVEL AND CATEGORY",
                               .period = activity::Period::MONTHLY,
                               .month_form = &FORM_D,
                               .amount_mask = "#,###.##"});
}
