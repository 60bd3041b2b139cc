// The department's hours and dollars by level and category for a month and the
// record year, with the chart of the months.
#include "records/activity.h"
#include "tools/web/html.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

// Shows one month and the record year from sums the snapshot already holds; only the totals by
// level are worked out here. The month comes from the query, or else from the as-of date, and
// picks the month's tables, while the chart and the year's tables are the same for any month. Both
// problems of the snapshot are checked before its figures are used.
Response hours_page(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  const Asked& a = r.asked;
  if (!s.problem.empty()) return unreadable(r, "Hours", s.problem);
  if (!s.activity_problem.empty()) return unreadable(r, "Hours", s.activity_problem);
  int month = a.as_of.month;
  if (const std::string mm = query_value(a.query, "month"); !mm.empty()) {
    // Text that is no number, or a number such as 13, ends the request with status 400 instead of
    // showing some other month.
    const std::optional<int> n = id_number(mm);
    if (!n || *n > 12)
      return html_page(r, "Hours",
                       "<p class=\"notice\" role=\"alert\">There is no month \"" + escaped(mm) +
                           "\": 1 to 12.</p>\n",
                       400);
    month = *n;
  }
  // Two countings meet here: the tables are indexed by slot less one, but MONTH_NAMES by calendar
  // month less one. Mixing them would put one month's name over another's figures.
  const int slot = records::month_slot(month);
  const LevelTable &mh = s.month_hours[slot - 1], &ma = s.month_amounts[slot - 1];
  FormField field{.label = "Month", .name = "month", .type = "select", .value = {}, .choices = {}};
  for (int k = 1; k <= 12; ++k)
    field.choices.push_back(
        {.value = std::to_string(k), .text = MONTH_NAMES[k - 1], .selected = k == month});
  std::string body =
      notes_html(r, s) + hours_nav(a, month, "/hours") +
      search_form({.action = "/hours", .fields = {field}, .button = "Show"}, a.as_of);
  body += month_chart("The department's hours by month and level", s.month_hours);
  const std::string name = MONTH_NAMES[month - 1];
  const std::array<float, 3> mt = level_totals(mh), mat = level_totals(ma),
                             yt = level_totals(s.year_hours), yat = level_totals(s.year_amounts);
  body += level_table(s.params.categories, {{name + " hours", mh, mt, false},
                                            {name + " dollars", ma, mat, true},
                                            {"Year hours", s.year_hours, yt, false},
                                            {"Year dollars", s.year_amounts, yat, true}});
  return html_page(r, "Hours by level and category", body);
}

}  // namespace web
