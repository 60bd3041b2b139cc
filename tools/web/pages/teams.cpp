// The special teams: each team's members, assigned or certified, with the marks
// of report 13 in words, each team under an anchor of its own (#team-3); and
// the CSV and JSON twins, every team's rows in the page's order.
#include "tools/web/html.h"
#include "tools/web/pages/lists.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

Listed teams_listed(const PageRequest& r) {
  Listed l = listed(teams_table(*r.snapshot), r.asked);
  keep_teams_together(l.table);
  return l;
}

}  // namespace

Response teams_page(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  if (!s.problem.empty()) return unreadable(r, "Special teams", s.problem);
  const Listed l = teams_listed(r);
  std::string body =
      "<p>Each team lists the members assigned to it or certified for it. "
      "<strong>NC</strong>: assigned but not certified. <strong>**</strong>: certified but not "
      "assigned. " +
      twin_links(r.asked, "/teams") + "</p>\n";
  if (!l.view.notice.empty())
    body += "<p class=\"notice\" role=\"alert\">" + escaped(l.view.notice) + "</p>\n";
  for (int t = 1; t <= records::TEAM_COUNT; ++t) {
    Table team{.columns = l.table.columns,
               .rows = {},
               .label = std::to_string(t) + ". " + utf8(s.teams.name_of(t))};
    for (const Row& row : l.table.rows)
      if (*row.cells[0].number == t) team.rows.push_back(row);
    const std::string anchor = "team-" + std::to_string(t);
    body += "<h2 id=\"" + anchor + "\">" + std::to_string(t) + ". " +
            file_text(s.teams.name_of(t)) + "</h2>\n";
    body += team.rows.empty() ? "<p>No member.</p>\n"
                              : table_html(team, l.view, r.asked, {.anchor = anchor}) + "<p>" +
                                    std::to_string(team.rows.size()) + " members</p>\n";
  }
  return html_page(r, "Special teams", body);
}

Response teams_csv(const PageRequest& r) {
  if (!r.snapshot->problem.empty()) return plain(503, r.snapshot->problem);
  return csv_download(teams_listed(r).table, "teams");
}

Response teams_json(const PageRequest& r) {
  if (!r.snapshot->problem.empty()) return plain(503, r.snapshot->problem);
  return json_download(teams_listed(r).table, "teams");
}

}  // namespace web
