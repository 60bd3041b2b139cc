// Certifications or EMS certifications that expire in a range of dates, and the
// CSV and JSON twins over the same list.
#include <algorithm>

#include "tools/web/html.h"
#include "tools/web/pages/lists.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

// Lists the certifications of one kind that run out between two dates, as a page, CSV and JSON.
// expiry_search settles the kind, shift and range from the query, and expirations_listed then
// makes, filters and sorts the rows for all three, so they agree. The form and the link to what
// has already expired write queries that expiry_search reads back, so their field names and the
// meaning of an empty "from" must match it.
constexpr std::size_t EXPIRIES_A_PAGE = 100;

// The qualified call is needed: this function hides the one of the same name in web. Shifts are
// passed on with their repeats, one for each member not deleted.
FormField shift_field(const Snapshot& s, const std::string& chosen) {
  std::vector<std::string> shifts;
  for (const MemberLine& m : s.members)
    if (!m.deleted) shifts.push_back(m.shift_text);
  return web::shift_field(std::move(shifts), chosen);
}

std::string expirations_form(const Snapshot& s, const ExpirySearch& search, const Date& as_of) {
  const FormField kind{
      .label = "Kind",
      .name = "kind",
      .type = "select",
      .value = {},
      .choices = {{.value = "cert", .text = "certifications", .selected = !search.ems},
                  {.value = "ems", .text = "EMS certifications", .selected = search.ems}}};
  // An open start is shown as an empty field. Sent again, the field is present but empty, which
  // expiry_search reads as open once more.
  const FormField from{.label = "From (empty: the earliest)",
                       .name = "from",
                       .type = "date",
                       .value = search.from ? iso_text(*search.from) : std::string(),
                       .choices = {}};
  const FormField to{
      .label = "To", .name = "to", .type = "date", .value = iso_text(search.to), .choices = {}};
  return search_form({.action = "/expirations",
                      .fields = {kind, from, to, shift_field(s, search.shift)},
                      .button = "Show"},
                     as_of);
}

// The link to everything of the kind that expired before the as-of date.
std::string expired_link(const ExpirySearch& search, const Date& as_of) {
  // "from" must be present though empty, since a missing one would mean the as-of date. The range
  // ends the day before: as of 2024-03-01 it ends on 2024-02-29.
  const Query q = {{"kind", search.ems ? "ems" : "cert"},
                   {"from", ""},
                   {"to", iso_text(date_of_day(day_number(as_of) - 1))},
                   {"shift", search.shift},
                   {"as_of", iso_text(as_of)}};
  return link("/expirations" + query_text(q), "Every one expired before " + shown_date(as_of));
}

Listed expirations_listed(const Snapshot& s, const ExpirySearch& search, const Asked& a) {
  // expiring returns pointers into this vector, so it has to be a named local that lasts until the
  // table is built.
  const std::vector<Expiry> all = expiries(s, search.ems);
  return listed(expirations_table(expiring(all, search), search.ems, a), a);
}

}  // namespace

Response expirations_page(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  const Asked& a = r.asked;
  if (!s.problem.empty()) return unreadable(r, "Expirations", s.problem);
  const ExpirySearch search = expiry_search(a);
  const Listed l = expirations_listed(s, search, a);
  std::string body;
  // The search and the table's view can each have something to say. The text is escaped because a
  // notice may repeat what the query held.
  if (const std::string notice = search.notice + l.view.notice; !notice.empty())
    body += "<p class=\"notice\" role=\"alert\">" + escaped(notice) + "</p>\n";
  body += expirations_form(s, search, a.as_of);
  const std::string from = search.from ? shown_date(*search.from) : "the earliest date";
  body += "<p>" + std::to_string(l.table.rows.size()) +
          (search.ems ? " EMS certifications" : " certifications") + " expire from " + from +
          " to " + shown_date(search.to) +
          (search.shift.empty() ? "" : " on shift " + escaped(search.shift)) + ". " +
          twin_links(a, "/expirations") + " " + expired_link(search, a.as_of) + ".</p>\n";
  body += l.table.rows.empty() ? "<p>None.</p>\n"
                               : table_html(l.table, l.view, a, {.rows_a_page = EXPIRIES_A_PAGE});
  return html_page(r, search.ems ? "EMS expirations" : "Expirations", body);
}

Response expirations_csv(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  if (!s.problem.empty()) return plain(503, s.problem);
  const ExpirySearch search = expiry_search(r.asked);
  // The file's name follows the kind, so the two lists do not download under one name.
  return csv_download(expirations_listed(s, search, r.asked).table,
                      search.ems ? "ems-expirations" : "expirations");
}

Response expirations_json(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  if (!s.problem.empty()) return plain(503, s.problem);
  const ExpirySearch search = expiry_search(r.asked);
  return json_download(expirations_listed(s, search, r.asked).table,
                       search.ems ? "ems-expirations" : "expirations");
}

}  // namespace web
