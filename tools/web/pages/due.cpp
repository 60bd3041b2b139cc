// What needs doing, the whole list (or the part of a state, a kind or a shift):
// the page, its CSV and JSON twins, and its calendar of due dates.
#include <algorithm>

#include "tools/desk/calendar.h"
#include "tools/web/html.h"
#include "tools/web/pages/lists.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

// Four answers come from one list of due items: a page with a search form, CSV, JSON, and a
// calendar. The page and its two twins go through due_listed, which builds the list for the as-of
// date, picks what the search asks for and sorts it, so the same request gives the same rows in
// each. The calendar uses the same search but takes the items themselves, with no table or sort.
// Each handler looks at the snapshot's problem before anything else and stops there when one is
// set.
constexpr std::size_t ITEMS_A_PAGE = 100;

// The choices follow the enumeration from 0 to STATE_COUNT - 1, so its values must stay without
// gaps. due_search clears a state it does not know, and then no state here is marked selected.
FormField state_field(const DueSearch& search) {
  FormField f{.label = "State", .name = "state", .type = "select", .value = {}, .choices = {}};
  f.choices.push_back({.value = "", .text = "every state"});
  for (std::size_t s = 0; s < desk::STATE_COUNT; ++s) {
    const auto state = static_cast<desk::State>(s);
    f.choices.push_back({.value = desk::state_key(state),
                         .text = desk::state_words(state),
                         .selected = search.state == desk::state_key(state)});
  }
  return f;
}

FormField kind_field(const Snapshot& s, const DueSearch& search) {
  FormField f{.label = "Item", .name = "kind", .type = "select", .value = {}, .choices = {}};
  // The comparison is made before value is moved into the choice; after the move there would be
  // nothing dependable to compare.
  auto add = [&](std::string value, std::string text) {
    const bool selected = search.kind == value;
    f.choices.push_back({.value = std::move(value), .text = std::move(text), .selected = selected});
  };
  add("", "every item");
  add("cert", "Certification");
  add("ems", "EMS certification");
  // Captions and due_months share one index, and the key counts from 1: index 2 gives "date3". A
  // date with no caption, or with no months set, is not offered.
  for (std::size_t i = 0; i < s.desk.captions.size(); ++i)
    if (!s.desk.captions[i].empty() && s.settings.due_months[i] > 0)
      add("date" + std::to_string(i + 1), s.desk.captions[i]);
  add("manual", "Manual");
  add("mcs1", "MCS evaluation " + s.desk.mcs1);
  add("mcs2", "MCS evaluation " + s.desk.mcs2);
  return f;
}

// Each shift is offered once, in byte order: members on B, A, B give "all", A, B. Members with a
// blank shift add no choice, so they turn up only under "all".
FormField shift_field(const Snapshot& s, const DueSearch& search) {
  std::vector<std::string> shifts;
  for (const desk::Member& m : s.desk.members)
    if (!m.shift.empty() && std::find(shifts.begin(), shifts.end(), m.shift) == shifts.end())
      shifts.push_back(m.shift);
  std::sort(shifts.begin(), shifts.end());
  FormField f{.label = "Shift", .name = "shift", .type = "select", .value = {}, .choices = {}};
  f.choices.push_back({.value = "", .text = "all"});
  for (const std::string& sh : shifts)
    f.choices.push_back(
        {.value = sh, .text = sh, .selected = sh == search.shift, .has_value = false});
  return f;
}

// The list for the request, and its part the search asks for, as a table.
struct DueListed {
  // Kept whole beside the table because the page also says how many items there are before the
  // search.
  desk::DueList list;
  Listed listed;
};
DueListed due_listed(const PageRequest& r) {
  // The list is placed in d first because due_found returns pointers into it, and they must stay
  // good until due_table has made the rows.
  DueListed d{due_list_of(*r.snapshot, r.asked.as_of), {}};
  d.listed = listed(due_table(due_found(d.list, due_search(r.asked))), r.asked);
  return d;
}

}  // namespace

Response due_page(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  const Asked& a = r.asked;
  const char* title = "What needs doing: the whole list";
  if (!s.problem.empty()) return unreadable(r, title, s.problem);
  const DueSearch search = due_search(a);
  const DueListed d = due_listed(r);
  const Listed& l = d.listed;
  std::string body =
      settings_notes(s) +
      search_form({.action = "/due",
                   .fields = {state_field(search), kind_field(s, search), shift_field(s, search)},
                   .button = "Show"},
                  a.as_of);
  if (!l.view.notice.empty())
    body += "<p class=\"notice\" role=\"alert\">" + escaped(l.view.notice) + "</p>\n";
  // Only the fields in use go into the calendar's link: kind "cert" with no state and no shift
  // gives one field. The as-of date is not carried.
  Query q;
  for (const auto& [name, value] :
       {std::pair{"state", search.state}, std::pair{"kind", search.kind},
        std::pair{"shift", search.shift}})
    if (!value.empty()) q.emplace_back(name, value);
  // The first number counts every row found, not just those on the page shown; the second ignores
  // the search.
  body += "<p>" + std::to_string(l.table.rows.size()) + " of the " +
          std::to_string(d.list.items.size()) + " items of the list" +
          (l.view.sort.empty() ? ", overdue first. " : ". ") + twin_links(a, "/due") + " " +
          link("/due.ics" + query_text(q), "The due dates as a calendar") +
          " (iCalendar, to import or subscribe to).</p>\n";
  body += l.table.rows.empty() ? "<p>None.</p>\n"
                               : table_html(l.table, l.view, a, {.rows_a_page = ITEMS_A_PAGE});
  return html_page(r, title, body);
}

// Takes the whole table found; ITEMS_A_PAGE cuts only the page.
Response due_csv(const PageRequest& r) {
  if (!r.snapshot->problem.empty()) return plain(503, r.snapshot->problem);
  return csv_download(due_listed(r).listed.table, "due");
}

Response due_json(const PageRequest& r) {
  if (!r.snapshot->problem.empty()) return plain(503, r.snapshot->problem);
  return json_download(due_listed(r).listed.table, "due");
}

Response due_calendar(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  if (!s.problem.empty()) return plain(503, s.problem);
  const desk::DueList list = due_list_of(s, r.asked.as_of);
  // calendar_text takes a list, not pointers, so the items found are copied into a second one with
  // the same as-of date. Its counts stay empty.
  desk::DueList part{.as_of = list.as_of, .items = {}, .counts = {}};
  for (const desk::DueItem* item : due_found(list, due_search(r.asked)))
    part.items.push_back(*item);
  std::string text = desk::calendar_text(
      part, desk::CalendarOptions{.department = desk::department_name(r.options.dir), .stamp = {}});
  return download(std::move(text), desk::CALENDAR_TYPE, "due.ics");
}

}  // namespace web
