// The special teams: each team's members, assigned or certified, with the marks
// of report 13 in words.
#include <algorithm>

#include "framework/printout.h"
#include "tools/web/html.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

bool assigned_to(const MemberLine& m, int team) {
  return std::find(m.teams.begin(), m.teams.end(), static_cast<float>(team)) != m.teams.end();
}

std::string team_table(const Asked& a, const std::vector<const MemberLine*>& team, int t) {
  std::string out = "<table><thead><tr>" + th("ID", true) + th("Name") + th("Telephone") +
                    th("Certified") + th("Assignment") + th("Mark") + "</tr></thead><tbody>";
  for (const MemberLine* m : team) {
    const bool assigned = assigned_to(*m, t);
    const float date = m->team_dates[t - 1];
    const char* mark = !assigned  ? "** certified, not assigned"
                       : date > 0 ? ""
                                  : "NC assigned, not certified";
    std::string when;
    if (date > 0) {
      const std::string d = framework::zero_pad(date, 6);
      const std::optional<Date> dd = file_date(d);
      when = dd ? shown_date(*dd) : escaped(d);
    }
    out += "<tr>" + td(std::to_string(m->id), true) +
           td(link(member_href(m->id, a), file_text(m->name))) +
           td(escaped(phone_text(m->area_code, m->exchange, m->line_number))) + td(when) +
           td(file_text(m->shift)) + td(mark) + "</tr>";
  }
  return out + "</tbody></table>\n<p>" + std::to_string(team.size()) + " members</p>\n";
}

}  // namespace

Response teams_page(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  if (!s.problem.empty()) return unreadable(r, "Special teams", s.problem);
  std::string body =
      "<p>Each team lists the members assigned to it or certified for it. "
      "<strong>NC</strong>: assigned but not certified. <strong>**</strong>: certified but not "
      "assigned.</p>\n";
  for (int t = 1; t <= records::TEAM_COUNT; ++t) {
    std::vector<const MemberLine*> team;
    for (const MemberLine& m : s.members)
      if (!m.deleted && (assigned_to(m, t) || m.team_dates[t - 1] > 0)) team.push_back(&m);
    std::stable_sort(team.begin(), team.end(),
                     [](const MemberLine* a, const MemberLine* b) { return a->id < b->id; });
    body += "<h2>" + std::to_string(t) + ". " + file_text(s.teams.name_of(t)) + "</h2>\n";
    body += team.empty() ? "<p>No member.</p>\n" : team_table(r.asked, team, t);
  }
  return html_page(r, "Special teams", body);
}

}  // namespace web
