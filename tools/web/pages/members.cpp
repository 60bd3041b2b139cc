// The list of members, 50 a page, and its CSV twin over the same list.
#include <algorithm>

#include "records/person.h"
#include "tools/web/html.h"
#include "tools/web/pages/lists.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

constexpr std::size_t MEMBERS_A_PAGE = 50;

std::string members_form(const Snapshot& s, const MemberSearch& search, const Date& as_of) {
  std::vector<std::string> shifts;
  for (const MemberLine& m : s.members) {
    const std::string t = trimmed(m.shift_text);
    if (!t.empty() && std::find(shifts.begin(), shifts.end(), t) == shifts.end())
      shifts.push_back(t);
  }
  std::sort(shifts.begin(), shifts.end());
  FormField shift{.label = "Shift", .name = "shift", .type = "select", .value = {}, .choices = {}};
  shift.choices.push_back({.value = "", .text = "all"});
  for (const std::string& sh : shifts)
    shift.choices.push_back(
        {.value = sh, .text = sh, .selected = sh == trimmed(search.shift), .has_value = false});
  FormField order{.label = "Order", .name = "sort", .type = "select", .value = {}, .choices = {}};
  for (const char* o : {"id", "name", "seniority"})
    order.choices.push_back(
        {.value = o, .text = std::string("by ") + o, .selected = search.sort == o});
  const FormField q{.label = "Name or ID number",
                    .name = "q",
                    .type = "search",
                    .value = search.q,
                    .choices = {}};
  return search_form(
      {.action = "/members", .role_search = true, .fields = {q, shift, order}, .button = "Search"},
      as_of);
}

std::string members_table(const Asked& a, const std::vector<const MemberLine*>& found,
                          std::size_t page_no) {
  if (found.empty()) return {};
  std::string out = "<table><thead><tr>" + th("ID", true) + th("Name") + th("Shift") + th("Rank") +
                    th("Seniority", true) + th("Telephone") + th("Status") + "</tr></thead><tbody>";
  for (std::size_t i = (page_no - 1) * MEMBERS_A_PAGE;
       i < found.size() && i < page_no * MEMBERS_A_PAGE; ++i) {
    const MemberLine& m = *found[i];
    out += "<tr>" + td(std::to_string(m.id), true) +
           td(link(member_href(m.id, a), file_text(m.name))) + td(file_text(m.shift)) +
           td(file_text(m.rank)) + td(file_text(m.seniority), true) +
           td(escaped(phone_text(m.area_code, m.exchange, m.line_number))) +
           td(m.deleted ? "deleted" : "listed") + "</tr>";
  }
  return out + "</tbody></table>\n";
}

// The links to the pages before and after this one.
std::string pager(const Query& fields, std::size_t page_no, std::size_t pages) {
  if (pages <= 1) return {};
  auto with_page = [&](std::size_t n) {
    Query f = fields;
    f.emplace_back("page", std::to_string(n));
    return "/members" + query_text(f);
  };
  std::string out = "<nav aria-label=\"Pages of members\"><p>";
  if (page_no > 1) out += link(with_page(page_no - 1), "Previous page") + " ";
  if (page_no < pages) out += link(with_page(page_no + 1), "Next page");
  return out + "</p></nav>\n";
}

}  // namespace

Response members_page(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  const Asked& a = r.asked;
  if (!s.problem.empty()) return unreadable(r, "Members", s.problem);
  const MemberSearch search = member_search(a);
  const std::vector<const MemberLine*> found = members_found(s, search);
  std::size_t page_no = 1;
  if (const std::string p = query_value(a.query, "page"); !p.empty())
    if (std::optional<int> n = id_number(p)) page_no = static_cast<std::size_t>(*n);
  const std::size_t pages =
      std::max<std::size_t>(1, (found.size() + MEMBERS_A_PAGE - 1) / MEMBERS_A_PAGE);
  page_no = std::min(page_no, pages);

  const Query fields = {{"q", search.q},
                        {"shift", search.shift},
                        {"sort", search.sort},
                        {"as_of", iso_text(a.as_of)}};
  std::string body = members_form(s, search, a.as_of);
  body += "<p>" + std::to_string(found.size()) + (found.size() == 1 ? " member" : " members") +
          (pages > 1 ? ", page " + std::to_string(page_no) + " of " + std::to_string(pages) : "") +
          ". " + link("/members.csv" + query_text(fields), "Download as CSV") + "</p>\n";
  body += members_table(a, found, page_no) + pager(fields, page_no, pages);
  return html_page(r, "Members", body);
}

Response members_csv(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  if (!s.problem.empty()) return plain(503, s.problem);
  std::string out = "id,name,shift,rank,seniority,street,city,telephone,status\r\n";
  for (const MemberLine* m : members_found(s, member_search(r.asked)))
    out += std::to_string(m->id) + "," + csv_cell(utf8(m->name)) + "," + csv_cell(utf8(m->shift)) +
           "," + csv_cell(utf8(m->rank)) + "," + csv_cell(utf8(m->seniority)) + "," +
           csv_cell(utf8(m->street)) + "," + csv_cell(utf8(m->city)) + "," +
           csv_cell(phone_text(m->area_code, m->exchange, m->line_number)) + "," +
           (m->deleted ? "deleted" : "listed") + "\r\n";
  return download(std::move(out), "text/csv; charset=utf-8", "members.csv");
}

}  // namespace web
