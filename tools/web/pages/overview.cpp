// The department at a glance: what expires, the check lists, the record year's
// hours, the members by shift.
#include <algorithm>

#include "tools/web/html.h"
#include "tools/web/pages/lists.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

constexpr std::size_t SHOWN_ON_FIRST_PAGE = 25;  // of each list

// The certifications or EMS certifications expired, and those that expire within
// 30, 60 and 90 days, with the first (the latest expired) of each.
std::string expiring_section(const PageRequest& r, const Snapshot& s, bool ems) {
  const Asked& a = r.asked;
  const long today = day_number(a.as_of);
  const std::vector<Expiry> all = expiries(s, ems);
  std::array<std::vector<const Expiry*>, 4> buckets;  // expired, 30, 60, 90 days
  for (const Expiry& e : all) {
    if (!e.date) continue;
    const long days = day_number(*e.date) - today;
    if (days < 0)
      buckets[0].push_back(&e);
    else if (days <= 90)
      buckets[days <= 30 ? 1 : days <= 60 ? 2 : 3].push_back(&e);
  }
  const char* kind = ems ? "EMS certifications" : "Certifications";
  std::string out = std::string("<h3>") + kind + "</h3>\n<ul class=\"counts\">";
  const char* names[] = {"expired", "expire within 30 days", "expire in 31 to 60 days",
                         "expire in 61 to 90 days"};
  for (int b = 0; b < 4; ++b)
    out += "<li>" + std::to_string(buckets[b].size()) + " " + names[b] + "</li>";
  out += "</ul>\n";
  for (int b : {1, 2, 3, 0}) {
    if (buckets[b].empty()) continue;
    const std::size_t n = std::min(buckets[b].size(), SHOWN_ON_FIRST_PAGE);
    const auto from = b == 0 ? buckets[b].end() - static_cast<long>(n) : buckets[b].begin();
    const std::vector<const Expiry*> shown(from, from + static_cast<long>(n));
    const std::string first = b == 0 ? " (the latest " : " (the first ";
    out += std::string("<h4>") + kind + (b == 0 ? " expired" : std::string(" that ") + names[b]) +
           (n < buckets[b].size() ? first + std::to_string(n) + ")" : "") + "</h4>\n" +
           expiry_table(shown, ems, a);
  }
  return out + "<p>" +
         link("/expirations" +
                  query_text({{"kind", ems ? "ems" : "cert"}, {"as_of", iso_text(a.as_of)}}),
              std::string("All ") + (ems ? "EMS " : "") + "expirations in a range of dates") +
         "</p>\n";
}

// A count of members and the first of them, each linked to the member's page.
std::string member_list(const Asked& a, const std::vector<const MemberLine*>& list,
                        std::string_view caption) {
  std::string out = "<p>" + std::to_string(list.size()) + " " + escaped(caption) + "</p>";
  if (list.empty()) return out + "\n";
  out += "<ul>";
  const std::size_t shown = std::min(list.size(), SHOWN_ON_FIRST_PAGE);
  for (std::size_t i = 0; i < shown; ++i)
    out += "<li>" + link(member_href(list[i]->id, a), file_text(list[i]->name)) + " (ID " +
           std::to_string(list[i]->id) + ", " + file_text(list[i]->shift) + ")</li>";
  if (shown < list.size()) out += "<li>and " + std::to_string(list.size() - shown) + " more</li>";
  return out + "</ul>\n";
}

// The members without the manual, with an MCS evaluation not done, with no hours
// in the record year so far.
std::string check_lists(const PageRequest& r, const Snapshot& s) {
  const Asked& a = r.asked;
  std::vector<const MemberLine*> no_manual, mcs1, mcs2, no_hours;
  const unsigned so_far = (1u << record_slot(a.as_of)) - 1;
  for (const MemberLine& m : s.members) {
    if (m.deleted) continue;
    if (m.manual_issued != "Y") no_manual.push_back(&m);
    if (m.mcs1 != "Y") mcs1.push_back(&m);
    if (m.mcs2 != "Y") mcs2.push_back(&m);
    if ((m.hour_slots & so_far) == 0) no_hours.push_back(&m);
  }
  std::string out = "<h2>Check lists</h2>\n";
  out += "<h3>The manual not issued</h3>\n" + member_list(a, no_manual, "members");
  out += "<h3>MCS evaluation " + file_text(s.params.mcs1) + " not done</h3>\n" +
         member_list(a, mcs1, "members");
  out += "<h3>MCS evaluation " + file_text(s.params.mcs2) + " not done</h3>\n" +
         member_list(a, mcs2, "members");
  out += "<h3>No hours in the record year so far</h3>\n";
  if (!s.activity_problem.empty()) return out + problem_html(r, s.activity_problem);
  return out + member_list(a, no_hours,
                           "members with no hours from July to " +
                               std::string(MONTH_NAMES[a.as_of.month - 1]));
}

// The record year's hours by month and level, and the dollars of each month.
std::string year_section(const PageRequest& r, const Snapshot& s) {
  std::string out = "<h2>The record year's hours and dollars</h2>\n";
  if (!s.activity_problem.empty()) return out + problem_html(r, s.activity_problem);
  return out + month_chart("Hours by month and level", s.month_hours) +
         month_table({.hours = s.month_hours,
                      .amounts = &s.month_amounts,
                      .year_hours = &s.year_hours,
                      .year_amounts = &s.year_amounts,
                      .table_class = ""});
}

// How many members each shift lists and how many are deleted.
std::string shifts_section(const PageRequest& r, const Snapshot& s) {
  std::vector<std::string> shifts;
  for (const MemberLine& m : s.members)
    if (std::find(shifts.begin(), shifts.end(), m.shift) == shifts.end()) shifts.push_back(m.shift);
  std::sort(shifts.begin(), shifts.end());
  std::string out = "<h2>Members by shift</h2>\n<table><thead><tr>" + th("Shift") +
                    th("Listed", true) + th("Deleted", true) + "</tr></thead><tbody>";
  std::size_t all_listed = 0, all_deleted = 0;
  for (const std::string& shift : shifts) {
    std::size_t listed = 0, deleted = 0;
    for (const MemberLine& m : s.members)
      if (m.shift == shift) ++(m.deleted ? deleted : listed);
    all_listed += listed;
    all_deleted += deleted;
    const std::string name = trimmed(shift).empty() ? "(none)" : file_text(shift);
    const std::string href =
        "/members" + query_text({{"shift", utf8(shift)}, {"as_of", iso_text(r.asked.as_of)}});
    out += "<tr><th scope=\"row\">" + link(href, name) + "</th>" +
           td(std::to_string(listed), true) + td(std::to_string(deleted), true) + "</tr>";
  }
  return out + "<tr><th scope=\"row\">All</th>" + td(std::to_string(all_listed), true) +
         td(std::to_string(all_deleted), true) + "</tr></tbody></table>\n";
}

}  // namespace

Response overview_page(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  const std::string title = "The department at a glance";
  if (!s.problem.empty()) return unreadable(r, title, s.problem);
  std::string body = notes_html(r, s);
  body += "<h2 id=\"expirations\">Certifications expired and expiring</h2>\n";
  for (bool ems : {false, true}) body += expiring_section(r, s, ems);
  body += check_lists(r, s) + year_section(r, s) + shifts_section(r, s);
  return html_page(r, title, body);
}

}  // namespace web
