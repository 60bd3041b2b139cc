// The list of members, 50 a page, and its CSV and JSON twins over the same list.
#include <algorithm>

#include "tools/web/html.h"
#include "tools/web/pages/lists.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

// The page, the CSV and the JSON take their rows from one helper, which searches the request's
// snapshot, makes the table and sorts it as asked. Each handler first checks the snapshot for a
// problem, and the helper relies on that. The page size matters to the HTML page alone; the
// downloads hold every member found.
constexpr std::size_t MEMBERS_A_PAGE = 50;

std::string members_form(const Snapshot& s, const MemberSearch& search, const Date& as_of) {
  std::vector<std::string> shifts;
  // Taken from every member of the snapshot rather than those found, so the choices stay the same
  // whatever the search.
  for (const MemberLine& m : s.members) shifts.push_back(m.shift_text);
  const FormField shift = shift_field(std::move(shifts), trimmed(search.shift));
  FormField order{.label = "Order", .name = "sort", .type = "select", .value = {}, .choices = {}};
  // Each word is both the value sent as "sort" and the end of its label, "by name" for instance. A
  // sort that is none of the three marks no choice as selected.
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

// What the list holds besides a name or a shift, in words.
std::string filter_words(const MemberSearch& search, const Date& as_of) {
  // Each piece brings its own leading comma or space because the result follows the count
  // directly: 12 found with both filters in March reads "12 members, listed only with no hours
  // from July to March". Without filters it is empty.
  std::string words;
  if (search.status == "listed") words += ", listed only";
  if (search.status == "deleted") words += ", deleted only";
  if (search.no_hours)
    words += " with no hours from July to " + std::string(MONTH_NAMES[as_of.month - 1]);
  return words;
}

Listed members_listed(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  return listed(members_table(members_found(s, member_search(r.asked), r.asked.as_of)), r.asked);
}

}  // namespace

Response members_page(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  const Asked& a = r.asked;
  if (!s.problem.empty()) return unreadable(r, "Members", s.problem);
  const MemberSearch search = member_search(a);
  const Listed l = members_listed(r);
  const std::size_t count = l.table.rows.size(), pages = page_count(l.table, MEMBERS_A_PAGE);
  // A page past the end is named as the last one: page 9 asked of 3 reads "page 3 of 3". This
  // bounds the number in the sentence only; table_html gets the view itself.
  const std::size_t page_no = std::min(l.view.page, pages);
  std::string body = members_form(s, search, a.as_of);
  if (!l.view.notice.empty())
    body += "<p class=\"notice\" role=\"alert\">" + escaped(l.view.notice) + "</p>\n";
  body += "<p>" + std::to_string(count) + (count == 1 ? " member" : " members") +
          escaped(filter_words(search, a.as_of)) +
          (pages > 1 ? ", page " + std::to_string(page_no) + " of " + std::to_string(pages) : "") +
          ". " + twin_links(a, "/members") + "</p>\n";
  // With nothing found the line above already says "0 members", so no empty table follows.
  if (count > 0) body += table_html(l.table, l.view, a, {.rows_a_page = MEMBERS_A_PAGE});
  return html_page(r, "Members", body);
}

Response members_csv(const PageRequest& r) {
  // Checked before the list is made, so an unreadable snapshot gives an error status instead of a
  // file that looks like a department without members.
  if (!r.snapshot->problem.empty()) return plain(503, r.snapshot->problem);
  return csv_download(members_listed(r).table, "members");
}

Response members_json(const PageRequest& r) {
  if (!r.snapshot->problem.empty()) return plain(503, r.snapshot->problem);
  return json_download(members_listed(r).table, "members");
}

}  // namespace web
