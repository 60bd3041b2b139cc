// The training hours of a month member by member as report 15 adds them up
// (the month and the record year, with the dollars at each member's rates, the
// rate of the month; the total of all listed), filtered by shift and by whether
// the member trained in the month; and the CSV and JSON twins.
#include <algorithm>

#include "records/activity.h"
#include "tools/web/html.h"
#include "tools/web/pages/lists.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

// The HTML page and its CSV and JSON twins read the same query, add up the same sums and build the
// same table, so filters and order agree among them. Only the page is cut, to this many rows at a
// time; the downloads are handed the whole table. A month that is not understood ends a request
// with 400 before the files are read, and sums that cannot be made end it later.
constexpr std::size_t MEMBERS_A_PAGE = 100;

// The shifts offered come from all the members summed, not from the filtered rows, so choosing one
// shift still leaves the others to switch to. One entry is pushed per member, repeats included.
std::vector<FormField> filter_fields(const DepartmentSums& sums, const HoursSearch& search) {
  std::vector<std::string> shifts;
  for (const MemberSums& m : sums.members) shifts.push_back(utf8(m.shift));
  const FormField shift = shift_field(std::move(shifts), search.shift);
  const FormField trained{
      .label = "Trained in the month",
      .name = "trained",
      .type = "select",
      .value = {},
      .choices = {
          {.value = "", .text = "all members", .selected = search.trained.empty()},
          {.value = "yes", .text = "those who trained", .selected = search.trained == "yes"},
          {.value = "no", .text = "those who did not", .selected = search.trained == "no"}}};
  return {shift, trained};
}

Response member_hours_twin(const PageRequest& r, bool json) {
  const HoursSearch search = hours_search(r.asked);
  // 400 is for a query the caller can correct, 503 for records that could not be summed. Both are
  // plain text, so a failure does not arrive as an empty download.
  if (!search.notice.empty()) return plain(400, search.notice);
  const DepartmentSums sums = member_sums(*r.files, records::month_slot(search.month));
  if (!sums.problem.empty()) return plain(503, sums.problem);
  const Listed l = listed(member_hours_table(sums, search), r.asked);
  return json ? json_download(l.table, "hours-by-member")
              : csv_download(l.table, "hours-by-member");
}

}  // namespace

Response member_hours_page(const PageRequest& r) {
  const Asked& a = r.asked;
  const HoursSearch search = hours_search(a);
  const char* title = "Hours by member";
  // This must come before the month is used: HoursSearch starts with month 0, and
  // MONTH_NAMES[search.month - 1] below needs 1 to 12, so that month 7 reads entry 6.
  if (!search.notice.empty())
    return html_page(
        r, title, "<p class=\"notice\" role=\"alert\">" + escaped(search.notice) + "</p>\n", 400);
  const DepartmentSums sums = member_sums(*r.files, records::month_slot(search.month));
  if (!sums.problem.empty()) return unreadable(r, title, sums.problem);
  const Listed l = listed(member_hours_table(sums, search), a);
  std::string body =
      hours_nav(a, search.month, "/hours/members") +
      month_form("/hours/members", search.month, filter_fields(sums, search), a.as_of);
  // Unlike the notice of the search, this one does not end the request: it stands above a list
  // that is still shown.
  if (!l.view.notice.empty())
    body += "<p class=\"notice\" role=\"alert\">" + escaped(l.view.notice) + "</p>\n";
  body += "<p>" + std::to_string(l.table.rows.size()) + " members: the training hour summary of " +
          std::string(MONTH_NAMES[search.month - 1]) +
          " and the record year as report 15 adds it up, the dollars at each member's rates. " +
          twin_links(a, "/hours/members") + "</p>\n";
  body += l.table.rows.empty() ? "<p>None.</p>\n"
                               : table_html(l.table, l.view, a, {.rows_a_page = MEMBERS_A_PAGE});
  return html_page(r, title, body);
}

Response member_hours_csv(const PageRequest& r) { return member_hours_twin(r, false); }
Response member_hours_json(const PageRequest& r) { return member_hours_twin(r, true); }

}  // namespace web
