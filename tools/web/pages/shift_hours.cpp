// The training hours of a month by shift as report 14 adds them up (a line a
// shift, the total of all), with the dollars at each member's rates as report 15
// prices them; and the CSV and JSON twins of the shifts' lines.
#include "records/activity.h"
#include "tools/web/html.h"
#include "tools/web/pages/lists.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

// The twin of the shifts' lines.
Response shift_hours_twin(const PageRequest& r, bool json) {
  const HoursSearch search = hours_search(r.asked);
  if (!search.notice.empty()) return plain(400, search.notice);
  const DepartmentSums sums = member_sums(*r.files, records::month_slot(search.month));
  if (!sums.problem.empty()) return plain(503, sums.problem);
  const Listed l = listed(shift_hours_table(sums, search, r.asked), r.asked);
  return json ? json_download(l.table, "hours-by-shift") : csv_download(l.table, "hours-by-shift");
}

}  // namespace

Response shift_hours_page(const PageRequest& r) {
  const Asked& a = r.asked;
  const HoursSearch search = hours_search(a);
  const char* title = "Hours by shift";
  if (!search.notice.empty())
    return html_page(
        r, title, "<p class=\"notice\" role=\"alert\">" + escaped(search.notice) + "</p>\n", 400);
  const DepartmentSums sums = member_sums(*r.files, records::month_slot(search.month));
  if (!sums.problem.empty()) return unreadable(r, title, sums.problem);
  const Listed l = listed(shift_hours_table(sums, search, a), a);
  std::string body = hours_nav(a, search.month, "/hours/shifts") +
                     month_form("/hours/shifts", search.month, {}, a.as_of);
  if (!l.view.notice.empty())
    body += "<p class=\"notice\" role=\"alert\">" + escaped(l.view.notice) + "</p>\n";
  body += "<p>The training hour summary by shift for " +
          std::string(MONTH_NAMES[search.month - 1]) +
          " and the record year, as report 14 adds it up, with the dollars at each member's "
          "rates. A shift's name leads to its members. " +
          twin_links(a, "/hours/shifts") + "</p>\n";
  body += table_html(l.table, l.view, a);
  return html_page(r, title, body);
}

Response shift_hours_csv(const PageRequest& r) { return shift_hours_twin(r, false); }
Response shift_hours_json(const PageRequest& r) { return shift_hours_twin(r, true); }

}  // namespace web
