// The first page: what needs doing as one table, overdue first, then what falls
// due within 30, 60 and 90 days, then what has no date, a few of each with a
// link to the rest; every count a link to its whole list; then the record
// year's hours and the members by shift.
#include <algorithm>

#include "tools/web/html.h"
#include "tools/web/pages/lists.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

constexpr std::size_t SHOWN_OF_EACH_STATE = 10;
constexpr desk::State SHOWN_STATES[] = {desk::State::OVERDUE, desk::State::DUE_30,
                                        desk::State::DUE_60, desk::State::DUE_90,
                                        desk::State::UNDATED};

std::string due_href(const Asked& a, Query fields) {
  fields.emplace_back("as_of", iso_text(a.as_of));
  return "/due" + query_text(fields);
}

// The count of a state in words: "42 overdue", "3 without a due date".
std::string count_words(std::size_t n, desk::State state) {
  const std::string count = std::to_string(n);
  if (state == desk::State::UNDATED) return count + " without a due date";
  if (state == desk::State::LATER) return count + " due later";
  return count + " " + desk::state_words(state);
}

std::string state_counts(const desk::DueList& list, const Asked& a) {
  std::string out = "<ul class=\"counts\">";
  for (std::size_t s = 0; s < desk::STATE_COUNT; ++s) {
    const auto state = static_cast<desk::State>(s);
    out += "<li>" +
           link(due_href(a, {{"state", desk::state_key(state)}}),
                escaped(count_words(list.counts[s], state))) +
           "</li>";
  }
  return out + "<li>" +
         link(due_href(a, {}), "the whole list of " + std::to_string(list.items.size())) +
         "</li></ul>\n";
}

// The table: the first items of each state, and after them a line that leads to
// the rest of that state.
std::string due_digest(const desk::DueList& list, const Asked& a) {
  Table all = due_table({});
  for (desk::State state : SHOWN_STATES) {
    std::vector<const desk::DueItem*> items;
    for (const desk::DueItem& item : list.items)
      if (item.state == state) items.push_back(&item);
    const std::size_t shown = std::min(items.size(), SHOWN_OF_EACH_STATE);
    Table part = due_table({items.begin(), items.begin() + static_cast<long>(shown)});
    for (Row& row : part.rows) all.rows.push_back(std::move(row));
    if (shown < items.size())
      all.rows.push_back(
          {.cells = {html_cell(
               {}, link(due_href(a, {{"state", desk::state_key(state)}}),
                        "and " + std::to_string(items.size() - shown) + " more " +
                            escaped(state == desk::State::UNDATED ? "without a due date"
                                                                  : desk::state_words(state))))},
           .css_class = "more",
           .whole_width = true});
  }
  if (all.rows.empty()) return "<p>Nothing needs doing.</p>\n";
  return table_html(all, TableView{}, a, {.sort_path = "/due"});
}

// Each kind of item with its count, each a link to its whole list.
std::string kind_counts(const Snapshot& s, const desk::DueList& list, const Asked& a) {
  std::vector<std::pair<std::string, std::string>> kinds = {{"cert", "Certification"},
                                                            {"ems", "EMS certification"}};
  for (std::size_t i = 0; i < s.desk.captions.size(); ++i)
    if (s.settings.due_months[i] > 0)
      kinds.emplace_back("date" + std::to_string(i + 1), s.desk.captions[i]);
  kinds.insert(kinds.end(), {{"manual", "Manual not issued"},
                             {"mcs1", "MCS evaluation " + s.desk.mcs1 + " not done"},
                             {"mcs2", "MCS evaluation " + s.desk.mcs2 + " not done"}});
  std::string out = "<p>Each kind of item whole: ";
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const auto n = std::count_if(list.items.begin(), list.items.end(),
                                 [&](const desk::DueItem& i) { return i.key == kinds[k].first; });
    out += (k == 0 ? "" : ", ") + link(due_href(a, {{"kind", kinds[k].first}}),
                                       escaped(kinds[k].second) + " (" + std::to_string(n) + ")");
  }
  return out + ".</p>\n";
}

std::string due_section(const PageRequest& r, const Snapshot& s) {
  const Asked& a = r.asked;
  const desk::DueList list = due_list_of(s, a.as_of);
  return settings_notes(s) + state_counts(list, a) + due_digest(list, a) + kind_counts(s, list, a);
}

// The members with no hours from July to the as-of month, counted, with a link
// to them.
std::string no_hours_line(const PageRequest& r, const Snapshot& s) {
  if (!s.activity_problem.empty()) return problem_html(r, s.activity_problem);
  const Asked& a = r.asked;
  MemberSearch search;
  search.no_hours = true;
  const std::size_t n = members_found(s, search, a.as_of).size();
  const std::string words =
      std::to_string(n) + " members with no hours from July to " + MONTH_NAMES[a.as_of.month - 1];
  return "<p>" +
         link("/members" + query_text({{"hours", "none"}, {"as_of", iso_text(a.as_of)}}), words) +
         "</p>\n";
}

// The record year's hours by month and level, and the dollars of each month.
std::string year_section(const PageRequest& r, const Snapshot& s) {
  std::string out = "<h2>The record year's hours and dollars</h2>\n";
  if (!s.activity_problem.empty()) return out + problem_html(r, s.activity_problem);
  return out + no_hours_line(r, s) + month_chart("Hours by month and level", s.month_hours) +
         month_table({.hours = s.month_hours,
                      .amounts = &s.month_amounts,
                      .year_hours = &s.year_hours,
                      .year_amounts = &s.year_amounts,
                      .table_class = ""});
}

// A count of members of a shift (all shifts: none), a link to them.
Cell shift_count(const Asked& a, const std::string* shift, std::size_t n, std::string_view status) {
  Query q;
  if (shift) q.emplace_back("shift", utf8(*shift));
  q.emplace_back("status", std::string(status));
  q.emplace_back("as_of", iso_text(a.as_of));
  Cell c = count_cell(static_cast<long>(n));
  c.html = link("/members" + query_text(q), c.text);
  return c;
}

// How many members each shift lists and how many are deleted, each count a link
// to them.
std::string shifts_section(const PageRequest& r, const Snapshot& s) {
  std::vector<std::string> shifts;
  for (const MemberLine& m : s.members)
    if (std::find(shifts.begin(), shifts.end(), m.shift) == shifts.end()) shifts.push_back(m.shift);
  std::sort(shifts.begin(), shifts.end());
  Table t{.columns = {{"shift", "Shift"},
                      {"listed", "Listed", ColumnKind::NUMBER},
                      {"deleted", "Deleted", ColumnKind::NUMBER}},
          .rows = {},
          .label = "Members by shift"};
  std::size_t all_listed = 0, all_deleted = 0;
  for (const std::string& shift : shifts) {
    std::size_t listed_n = 0, deleted = 0;
    for (const MemberLine& m : s.members)
      if (m.shift == shift) ++(m.deleted ? deleted : listed_n);
    all_listed += listed_n;
    all_deleted += deleted;
    t.rows.push_back(
        {.cells = {html_cell(utf8(shift), trimmed(shift).empty() ? "(none)" : file_text(shift)),
                   shift_count(r.asked, &shift, listed_n, "listed"),
                   shift_count(r.asked, &shift, deleted, "deleted")}});
  }
  t.totals.push_back(
      {.cells = {text_cell("All"), shift_count(r.asked, nullptr, all_listed, "listed"),
                 shift_count(r.asked, nullptr, all_deleted, "deleted")},
       .css_class = "total"});
  const Listed l = listed(std::move(t), r.asked);
  return "<h2 id=\"shifts\">Members by shift</h2>\n" +
         table_html(l.table, l.view, r.asked, {.anchor = "shifts"});
}

}  // namespace

Response overview_page(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  const std::string title = "What needs doing";
  if (!s.problem.empty()) return unreadable(r, title, s.problem);
  std::string body = notes_html(r, s);
  body += due_section(r, s) + year_section(r, s) + shifts_section(r, s);
  return html_page(r, title, body);
}

}  // namespace web
