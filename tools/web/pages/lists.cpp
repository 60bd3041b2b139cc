// The lists behind the pages.
#include "tools/web/pages/lists.h"

#include <algorithm>
#include <tuple>

#include "framework/printout.h"
#include "records/person.h"
#include "tools/desk/settings.h"
#include "tools/web/html.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

// Turns the snapshot and a request's query into the tables that pages and downloads show. The work
// mostly runs in three steps: a search function cleans the query, a second function picks the
// matching entries, and a third builds a table from them, which listed can then sort. The picking
// functions return pointers into the snapshot or list they were given, so that must outlive the
// result. Cells are matched to columns by position alone, so a column added, moved or dropped
// needs the same change in its rows.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Case is ignored for A to Z only; other letters must match byte for byte. members_found does not
// call this with an empty part.
bool name_holds(std::string_view name, std::string_view part) {
  return std::search(name.begin(), name.end(), part.begin(), part.end(),
                     [](char a, char b) { return lower(a) == lower(b); }) != name.end();
}

// Whether the query holds the field, with a value or empty.
bool has_field(const Query& q, std::string_view name) {
  return std::any_of(q.begin(), q.end(), [&](const auto& f) { return f.first == name; });
}

// A date of the query, or the one given when the query has none or one not
// understood (said in notice).
Date query_date(const Asked& a, const char* field, Date otherwise, std::string& notice) {
  const std::string text = query_value(a.query, field);
  if (text.empty()) return otherwise;
  if (std::optional<Date> d = parse_date(text)) return *d;
  // Added to the notice, not put in its place, so two bad dates are both reported; the blank at
  // the end parts the sentences. The text is as sent and must be escaped before it goes into a
  // page.
  notice += "The date \"" + text + "\" is not understood (MMDDYY or YYYY-MM-DD). ";
  return otherwise;
}

}  // namespace

Listed listed(Table table, const Asked& a) {
  // The table is moved in first, since table_view reads it there, and the view has to exist before
  // sort_rows can follow it.
  Listed l{std::move(table), {}};
  l.view = table_view(l.table, a);
  sort_rows(l.table, l.view);
  return l;
}

// ---------------------------------------------------------------------------
// Members

MemberSearch member_search(const Asked& a) {
  MemberSearch search{.q = trimmed(query_value(a.query, "q")),
                      .shift = query_value(a.query, "shift"),
                      .sort = query_value(a.query, "sort"),
                      .status = query_value(a.query, "status"),
                      .no_hours = query_value(a.query, "hours") == "none"};
  if (search.sort.empty()) search.sort = "id";
  // Any other word means no choice of status, so listed and deleted members both stay in.
  if (search.status != "listed" && search.status != "deleted") search.status.clear();
  return search;
}

// A member must pass every test that is set; an empty field sets none. The order of the snapshot
// is kept.
std::vector<const MemberLine*> members_found(const Snapshot& s, const MemberSearch& search,
                                             const Date& as_of) {
  std::vector<const MemberLine*> found;
  const std::optional<int> id = id_number(search.q);
  // A mask of the slots up to the as-of date: slot 3 gives (1 << 3) - 1 = 7, the lowest three
  // bits.
  const unsigned so_far = (1u << record_slot(as_of)) - 1;
  for (const MemberLine& m : s.members) {
    if (!search.shift.empty() && m.shift_text != trimmed(search.shift)) continue;
    // One box serves for ID and name. "12" finds member 12 and any name with "12" in it, but not
    // member 123 by its ID, which must match whole.
    if (!search.q.empty() && !(id && m.id == *id) && !name_holds(m.name_text, search.q)) continue;
    if (!search.status.empty() && m.deleted != (search.status == "deleted")) continue;
    // Hours in slots after the as-of date do not count. Deleted members never pass, so this
    // together with status "deleted" finds nobody.
    if (search.no_hours && (m.deleted || (m.hour_slots & so_far) != 0)) continue;
    found.push_back(&m);
  }
  return found;
}

Table members_table(const std::vector<const MemberLine*>& found) {
  Table t{.columns = {{"id", "ID", ColumnKind::NUMBER},
                      {"name", "Name", ColumnKind::TEXT, true, Shown::MEMBER_LINK},
                      {"shift", "Shift"},
                      {"rank", "Rank"},
                      {"seniority", "Seniority", ColumnKind::NUMBER},
                      {"street", ""},
                      {"city", ""},
                      {"telephone", "Telephone"},
                      {"status", "Status"}},
          .rows = {},
          .label = "Members"};
  for (const MemberLine* m : found) {
    // The text is shown as stored, and a number is added only when there is something to read. A
    // blank seniority thus has no number instead of counting as zero.
    Cell seniority = text_cell(utf8(m->seniority));
    if (!trimmed(m->seniority).empty()) seniority.number = records::number_text(m->seniority);
    const std::string phone = phone_text(m->area_code, m->exchange, m->line_number);
    t.rows.push_back({.cells = {count_cell(m->id), text_cell(m->name_text),
                                text_cell(m->shift_text), text_cell(utf8(m->rank)), seniority,
                                text_cell(utf8(m->street)), text_cell(utf8(m->city)),
                                text_cell(phone), text_cell(m->deleted ? "deleted" : "listed")},
                      .member = m->id});
  }
  return t;
}

// ---------------------------------------------------------------------------
// Expirations

namespace {

// The day of a stored date as a number YYYYMMDD, the year by the two-digit rule,
// also for a day the calendar does not have (reports 9 and 10 list 02/30 as it
// stands); 0 for a blank date.
long day_key(std::string_view mmddyy) {
  // The value is laid out as YYMMDD. 02/30/24 is 240230: the year part is 24, the rest 230, and
  // the key 20240230. 01/01/00 is 101, still above 0, so it is not taken for a blank date.
  const auto v = static_cast<long>(records::date_value(mmddyy));
  if (v <= 0) return 0;
  return records::full_year(static_cast<int>(v / 10000)) * 10000L + v % 10000;
}

// Built the same way as the key of a stored date, so the two compare directly: 2024-02-29 gives
// 20240229, just below a stored 02/30 of that year.
long day_key(const Date& d) { return d.year * 10000L + d.month * 100 + d.day; }

// The earliest date a two-digit year stands for.
constexpr Date EARLIEST{1930, 1, 1};

}  // namespace

// One entry for each member not deleted; for EMS, only for those who hold it. Blank dates are
// included with key 0 and are dropped later by expiring. Every entry points to its member in the
// snapshot.
std::vector<Expiry> expiries(const Snapshot& s, bool ems) {
  std::vector<Expiry> out;
  for (const MemberLine& m : s.members) {
    if (m.deleted) continue;
    if (ems && !m.holds_ems()) continue;
    const std::string& stored = ems ? m.ems_expires : m.cert_expires;
    out.push_back(Expiry{.member = &m,
                         .level = ems ? m.ems_level : m.cert_level,
                         .number = ems ? m.ems_number : std::string(),
                         .stored = stored,
                         .day_key = day_key(stored),
                         .date = file_date(stored)});
  }
  // Ordered by key, not by date, so that 02/30 has a place between 02/29 and 03/01. Names settle
  // equal days, and members equal in both stay in the snapshot's order.
  std::stable_sort(out.begin(), out.end(), [](const Expiry& a, const Expiry& b) {
    if (a.day_key != b.day_key) return a.day_key < b.day_key;
    return a.member->name < b.member->name;
  });
  return out;
}

// "from" has three cases: missing, it is the as-of date; given empty, it stays unset; not
// understood, it is the as-of date with a notice. Callers must therefore expect it to be unset.
ExpirySearch expiry_search(const Asked& a) {
  ExpirySearch search;
  search.ems = query_value(a.query, "kind") == "ems";
  search.shift = trimmed(query_value(a.query, "shift"));
  // A "from" given empty reaches back as far as the dates go.
  if (!has_field(a.query, "from") || !query_value(a.query, "from").empty())
    search.from = query_date(a, "from", a.as_of, search.notice);
  // Missing and empty mean the same here: 90 days on, so as of 2024-01-01 the range ends on
  // 2024-03-31.
  search.to = query_date(a, "to", date_of_day(day_number(a.as_of) + 90), search.notice);
  // The ends are not exchanged. The notice explains the empty list that follows, as no key can be
  // both at or above low and at or below high.
  if (search.from && search.to < *search.from)
    search.notice += "The range ends on " + shown_date(search.to) + ", before it begins on " +
                     shown_date(*search.from) + ": no date is in it. ";
  return search;
}

std::vector<const Expiry*> expiring(const std::vector<Expiry>& all, const ExpirySearch& search) {
  // Both ends belong to the range. With no start, low is 19300101, which still keeps out blank
  // dates, whose key is 0.
  const long low = day_key(search.from.value_or(EARLIEST)), high = day_key(search.to);
  std::vector<const Expiry*> in_range;
  for (const Expiry& e : all)
    if (e.day_key >= low && e.day_key <= high &&
        (search.shift.empty() || e.member->shift_text == search.shift))
      in_range.push_back(&e);
  return in_range;
}

Table expirations_table(const std::vector<const Expiry*>& list, bool ems, const Asked& a) {
  Table t{.columns = {{"id", "ID", ColumnKind::NUMBER},
                      {"name", "Name", ColumnKind::TEXT, true, Shown::MEMBER_LINK},
                      {"shift", "Shift"},
                      {ems ? "type" : "level", ems ? "EMS level" : "Certification level"},
                      {"cert_no", ems ? "Cert. no." : ""},
                      {"expires", ""},
                      {"expires_iso", "Expires", ColumnKind::DATE},
                      {"state", "State"}},
          .rows = {},
          .label = ems ? "EMS certifications that expire" : "Certifications that expire"};
  // Index 4 is cert_no, which is empty for every row of this kind. The column itself stays so that
  // the cells after it keep their places; a column put in before it would shift this index.
  if (!ems) t.columns[4].in_twins = false;
  for (const Expiry* e : list) {
    const MemberLine& m = *e->member;
    // Judged against the as-of date, not the range searched, so the state does not change when the
    // range does.
    Cell state = state_cell(e->date, a.as_of);
    t.rows.push_back({.cells = {count_cell(m.id), text_cell(m.name_text), text_cell(m.shift_text),
                                text_cell(utf8(e->level)), text_cell(utf8(e->number)),
                                text_cell(utf8(e->stored)), day_cell(e->date, utf8(e->stored)),
                                std::move(state)},
                      .member = m.id});
  }
  return t;
}

// ---------------------------------------------------------------------------
// What needs doing

namespace {

// The kinds a query may name. "date" and "mcs" stand for whole groups, and the form's own choices
// must be here too, or due_search would clear them.
bool known_kind(std::string_view kind) {
  static constexpr std::string_view KINDS[] = {"cert",  "ems",    "date",  "date1", "date2",
                                               "date3", "date4",  "date5", "date6", "date7",
                                               "date8", "manual", "mcs",   "mcs1",  "mcs2"};
  return std::find(std::begin(KINDS), std::end(KINDS), kind) != std::end(KINDS);
}

// The two group names match by prefix: "date" takes date1 and date8 alike, "mcs" takes mcs1 and
// mcs2. Any other kind must equal the key.
bool of_kind(const desk::DueItem& item, std::string_view kind) {
  if (kind == "date" || kind == "mcs") return item.key.starts_with(kind);
  return item.key == kind;
}

}  // namespace

// A state or kind that is not known is dropped without a notice, which widens the list. A shift is
// not checked, so an unknown one finds nothing.
DueSearch due_search(const Asked& a) {
  DueSearch search{.state = query_value(a.query, "state"),
                   .kind = query_value(a.query, "kind"),
                   .shift = trimmed(query_value(a.query, "shift"))};
  bool state_known = false;
  for (std::size_t s = 0; s < desk::STATE_COUNT; ++s)
    state_known = state_known || search.state == desk::state_key(static_cast<desk::State>(s));
  if (!state_known) search.state.clear();
  if (!known_kind(search.kind)) search.kind.clear();
  return search;
}

desk::DueList due_list_of(const Snapshot& s, const Date& as_of) {
  return desk::due_list(s.desk, (as_of), s.settings);
}

// Keeps the order of the list, which is what the page relies on when it says "overdue first". The
// list must not change while the pointers are in use.
std::vector<const desk::DueItem*> due_found(const desk::DueList& list, const DueSearch& search) {
  std::vector<const desk::DueItem*> found;
  for (const desk::DueItem& item : list.items) {
    if (!search.state.empty() && search.state != desk::state_key(item.state)) continue;
    if (!search.kind.empty() && !of_kind(item, search.kind)) continue;
    if (!search.shift.empty() && item.shift != search.shift) continue;
    found.push_back(&item);
  }
  return found;
}

Table due_table(const std::vector<const desk::DueItem*>& items) {
  Table t{.columns = {{"id", "ID", ColumnKind::NUMBER},
                      {"name", "Name", ColumnKind::TEXT, true, Shown::MEMBER_LINK},
                      {"shift", "Shift"},
                      {"rank", ""},
                      {"item", "Item"},
                      {"kind", ""},
                      {"level", ""},
                      {"date", "Date on record", ColumnKind::DATE},
                      {"due", "Due", ColumnKind::DATE},
                      {"days", "", ColumnKind::NUMBER},
                      {"when", "When"},
                      {"state", "State", ColumnKind::TEXT, true, Shown::STATE}},
          .rows = {},
          .label = "What needs doing"};
  for (const desk::DueItem* i : items) {
    const std::string item = i->level.empty() ? i->what : i->what + " " + i->level;
    // The day count means something only with a due date. Without one both the text and the number
    // of the cell stay empty, so no false 0 appears.
    const std::optional<double> days =
        i->due ? std::optional<double>(static_cast<double>(i->days)) : std::nullopt;
    Cell when = text_cell(i->when);
    // Ranked by days, since the words would not order by time: -12 comes before 30. An item with
    // no due date gets 1e9, far beyond a real count of days, and so ranks last.
    when.rank = days.value_or(1e9);
    Cell state = text_cell(desk::state_key(i->state));
    // The rank is the state's place in the enumeration, so changing that order changes how states
    // rank here.
    state.rank = static_cast<double>(i->state);
    t.rows.push_back(
        {.cells = {count_cell(i->id), text_cell(i->name), text_cell(i->shift), text_cell(i->rank),
                   text_cell(item), text_cell(i->key), text_cell(i->level),
                   day_cell(i->date ? std::optional<Date>((*i->date)) : std::nullopt, i->stored),
                   day_cell(i->due ? std::optional<Date>((*i->due)) : std::nullopt),
                   Cell{days ? std::to_string(i->days) : std::string(), days, {}}, std::move(when),
                   std::move(state)},
         .member = i->id});
  }
  return t;
}

// ---------------------------------------------------------------------------
// The special teams

namespace {

// Teams count from 1 and team_dates from 0, so team 3 is read at index 2. Not assigned gives "**",
// assigned with a date no mark, assigned without one "NC". The words "certified, not assigned"
// hold only because teams_table passes in an unassigned member just when there is a date.
Row team_row(const Snapshot& s, const MemberLine& m, int team) {
  const bool assigned = m.on_team(team);
  const float date = m.team_dates[team - 1];
  const char* mark = !assigned ? "**" : date > 0 ? "" : "NC";
  const char* words = !assigned  ? "** certified, not assigned"
                      : date > 0 ? ""
                                 : "NC assigned, not certified";
  // A date kept as a number has no leading zero: 10524 must become "010524" before file_date can
  // read it. No date gives an empty text.
  const std::string stored = date > 0 ? framework::zero_pad(date, 6) : std::string();
  return {.cells = {count_cell(team), text_cell(utf8(s.teams.name_of(team))), count_cell(m.id),
                    text_cell(m.name_text),
                    text_cell(phone_text(m.area_code, m.exchange, m.line_number)),
                    day_cell(file_date(stored), stored), text_cell(m.shift_text),
                    html_cell(mark, words)},
          .member = m.id};
}

}  // namespace

Table teams_table(const Snapshot& s) {
  Table t{.columns = {{"team", "", ColumnKind::NUMBER},
                      {"team_name", ""},
                      {"id", "ID", ColumnKind::NUMBER},
                      {"name", "Name", ColumnKind::TEXT, true, Shown::MEMBER_LINK},
                      {"telephone", "Telephone"},
                      {"certified", "Certified", ColumnKind::DATE},
                      {"shift", "Shift"},
                      {"mark", "Mark"}},
          .rows = {},
          .label = "Team members"};
  // One row for each pair of team and member, so someone on two teams appears twice. With teams in
  // the outer loop the rows come out grouped by team.
  for (int team = 1; team <= records::TEAM_COUNT; ++team)
    for (const MemberLine& m : s.members)
      if (!m.deleted && (m.on_team(team) || m.team_dates[team - 1] > 0))
        t.rows.push_back(team_row(s, m, team));
  return t;
}

// Meant to run after any other sort: being stable, it keeps that order within each team. Rows 2-A,
// 1-B, 2-C become 1-B, 2-A, 2-C. The first cell must hold the team's number, as in teams_table; an
// empty one must not be read.
void keep_teams_together(Table& t) {
  std::stable_sort(t.rows.begin(), t.rows.end(), [](const Row& a, const Row& b) {
    return *a.cells[0].number < *b.cells[0].number;
  });
}

// ---------------------------------------------------------------------------
// Hours by shift and by member

HoursSearch hours_search(const Asked& a) {
  HoursSearch search{.month = a.as_of.month,
                     .shift = trimmed(query_value(a.query, "shift")),
                     .trained = query_value(a.query, "trained"),
                     .notice = {}};
  if (const std::string mm = query_value(a.query, "month"); !mm.empty()) {
    // A month not understood leaves the as-of month in place and says so, where the page of hours
    // by level refuses the request instead.
    const std::optional<int> n = id_number(mm);
    if (n && *n <= 12)
      search.month = *n;
    else
      search.notice = "There is no month \"" + mm + "\": 1 to 12.";
  }
  // Anything but "yes" or "no" means no choice, and member_hours_table then leaves nobody out for
  // it.
  if (search.trained != "yes" && search.trained != "no") search.trained.clear();
  return search;
}

namespace {

// The figures of a line: members, then hours and dollars of the month and the year.
struct Figures {
  long members = 0;
  float month_hours = 0, month_dollars = 0, year_hours = 0, year_dollars = 0;
  // A single member counts as one; the other overload brings in the count of a whole group, so
  // subtotals can be added up without going through the members again.
  void add(const MemberSums& m) {
    ++members;
    month_hours += m.month_hours;
    month_dollars += m.month_dollars;
    year_hours += m.year_hours;
    year_dollars += m.year_dollars;
  }
  void add(const Figures& f) {
    members += f.members;
    month_hours += f.month_hours;
    month_dollars += f.month_dollars;
    year_hours += f.year_hours;
    year_dollars += f.year_dollars;
  }
};

// Both hours tables append these four, and figure_cells must give its cells in the same order:
// month before year, hours before dollars.
std::vector<Column> figure_columns(const HoursSearch& search) {
  const std::string month = MONTH_NAMES[search.month - 1];
  return {{"month_hours", month + " hours", ColumnKind::NUMBER},
          {"month_dollars", month + " dollars", ColumnKind::NUMBER},
          {"year_hours", "Record year hours", ColumnKind::NUMBER},
          {"year_dollars", "Record year dollars", ColumnKind::NUMBER}};
}

// total changes only how the figure is written; the number in the cell is the same either way.
std::vector<Cell> figure_cells(const Figures& f, bool total) {
  return {
      figure_cell(f.month_hours,
                  total ? hours_total_text(f.month_hours) : hours_text(f.month_hours)),
      figure_cell(f.month_dollars,
                  total ? amount_total_text(f.month_dollars) : amount_text(f.month_dollars)),
      figure_cell(f.year_hours, total ? hours_total_text(f.year_hours) : hours_text(f.year_hours)),
      figure_cell(f.year_dollars,
                  total ? amount_total_text(f.year_dollars) : amount_text(f.year_dollars))};
}

}  // namespace

Table shift_hours_table(const DepartmentSums& sums, const HoursSearch& search, const Asked& a) {
  Table t{.columns = {{"shift", "Shift"}, {"members", "Members", ColumnKind::NUMBER}},
          .rows = {},
          .label = "Hours by shift"};
  for (Column& c : figure_columns(search)) t.columns.push_back(std::move(c));
  // The members in the report's order: by shift, name and record as they are stored.
  std::vector<const MemberSums*> order;
  for (const MemberSums& m : sums.members) order.push_back(&m);
  // Puts members of one shift next to each other, which the grouping below depends on. The record
  // settles equal names, so the order, and with it the order in which the float sums are added,
  // stays the same each time.
  std::stable_sort(order.begin(), order.end(), [](const MemberSums* x, const MemberSums* y) {
    return std::tie(x->shift, x->name, x->record) < std::tie(y->shift, y->name, y->record);
  });
  Figures all;
  // There is no step in the outer loop because the inner one moves i past a whole shift. Its first
  // test always holds, as name comes from order[i] itself, so each pass gets further. Shifts A, A,
  // B take two passes.
  for (std::size_t i = 0; i < order.size();) {
    Figures shift;
    const std::string& name = order[i]->shift;
    for (; i < order.size() && order[i]->shift == name; ++i) shift.add(*order[i]);
    all.add(shift);
    const std::string text = utf8(name);
    // The link carries the month and the as-of date along with the shift, so the member list opens
    // on the same month as this table.
    const std::string href = "/hours/members" + query_text({{"month", std::to_string(search.month)},
                                                            {"shift", text},
                                                            {"as_of", iso_text(a.as_of)}});
    Row row{.cells = {html_cell(text, link(href, text.empty() ? "(none)" : file_text(name))),
                      count_cell(shift.members)}};
    for (Cell& c : figure_cells(shift, true)) row.cells.push_back(std::move(c));
    t.rows.push_back(std::move(row));
  }
  // Made after the rows, from the sum of the shifts' sums, and kept in totals instead of among the
  // rows.
  Row total{.cells = {text_cell("All shifts"), count_cell(all.members)}, .css_class = "total"};
  for (Cell& c : figure_cells(all, true)) total.cells.push_back(std::move(c));
  t.totals.push_back(std::move(total));
  return t;
}

Table member_hours_table(const DepartmentSums& sums, const HoursSearch& search) {
  Table t{.columns = {{"id", "ID", ColumnKind::NUMBER},
                      {"name", "Name", ColumnKind::TEXT, true, Shown::MEMBER_LINK},
                      {"shift", "Shift"},
                      {"rank", "Rank"},
                      {"rate", "Rate", ColumnKind::NUMBER}},
          .rows = {},
          .label = "Hours by member"};
  for (Column& c : figure_columns(search)) t.columns.push_back(std::move(c));
  Figures all;
  for (const MemberSums& m : sums.members) {
    if (!search.shift.empty() && trimmed(utf8(m.shift)) != search.shift) continue;
    // Only the chosen month decides: a member with hours earlier in the year but none this month
    // is left out for "yes" and kept for "no".
    if (search.trained == "yes" && m.month_hours == 0) continue;
    if (search.trained == "no" && m.month_hours > 0) continue;
    all.add(m);
    // One member's figures go through the same type as a total, so that figure_cells can write
    // both.
    Figures one;
    one.add(m);
    Row row{.cells = {count_cell(m.id), text_cell(utf8(m.name)), text_cell(utf8(m.shift)),
                      text_cell(utf8(m.rank)), figure_cell(m.rate, rate_text(m.rate))},
            .member = m.id};
    for (Cell& c : figure_cells(one, false)) row.cells.push_back(std::move(c));
    t.rows.push_back(std::move(row));
  }
  // Five cells stand before the figures, one for each of id, name, shift, rank and rate; a wrong
  // number of them would put the totals under other headings. The count and sums cover only the
  // members that passed the search.
  Row total{.cells = {Cell{}, text_cell("All " + std::to_string(all.members) + " members"), Cell{},
                      Cell{}, Cell{}},
            .css_class = "total"};
  for (Cell& c : figure_cells(all, true)) total.cells.push_back(std::move(c));
  t.totals.push_back(std::move(total));
  return t;
}

// ---------------------------------------------------------------------------
// The printed report runs

namespace {

bool run_for_member(const PrintedRun& run, int id) {
  // The blank after the ID matters: "12 " does not match a run for member 123. The ID must open
  // the text.
  return run.what_for.starts_with(std::to_string(id) + " ");
}

Row run_row(const PrintedRun& run, std::size_t n, bool withheld) {
  const std::string number = std::to_string(n);
  const std::string words = withheld ? withheld_words(run.private_fields) : std::string();
  // A withheld run gets no link at all, only the words that say why. Otherwise both links use the
  // run's number.
  const std::string open = withheld ? escaped(words)
                                    : link("/printed/" + number + ".txt", "text") + " " +
                                          link("/printed/" + number + ".pdf", "PDF");
  std::string stored_date = run.date;
  // Leaves the digits run together for file_date; the date as written still goes to the cell
  // beside the result.
  std::erase(stored_date, '-');
  const std::string pages = std::to_string(run.first_page) + "-" + std::to_string(run.last_page);
  return {
      .cells = {count_cell(static_cast<long>(n)), text_cell(run.program), text_cell(run.report),
                text_cell(run.what_for), day_cell(file_date(stored_date), run.date),
                html_cell(run.printed, run.printed.empty() ? "not noted" : escaped(run.printed)),
                text_cell(pages), count_cell(run.first_page), count_cell(run.last_page),
                html_cell({}, open), text_cell(words)}};
}

}  // namespace

// With a member given, only that member's runs are listed. A run is withheld when it has private
// fields and they are not to be included.
Table printed_table(const PrintedRuns& runs, bool include_private, std::optional<int> member) {
  Table t{.columns = {{"run", "Run", ColumnKind::NUMBER},
                      {"program", "Program"},
                      {"report", "Report"},
                      {"what_for", "For"},
                      {"date", "Report date", ColumnKind::DATE},
                      {"printed", "Printed"},
                      {"pages", "Pages"},
                      {"first_page", "", ColumnKind::NUMBER},
                      {"last_page", "", ColumnKind::NUMBER},
                      {"open", "Open", ColumnKind::TEXT, false},
                      {"withheld", ""}},
          .rows = {},
          .label = "Report runs"};
  // Goes from the last run to the first. The test comes before the step down, so three runs give
  // 2, 1, 0 and no runs give nothing; the unsigned index never wraps inside the loop.
  for (std::size_t i = runs.runs.size(); i-- > 0;) {
    const PrintedRun& run = runs.runs[i];
    if (member && !run_for_member(run, *member)) continue;
    // The number is the run's place among all runs, counted from 1 and untouched by the member
    // filter, so a run has the same number and links in every list.
    t.rows.push_back(run_row(run, i + 1, !include_private && run.private_fields != 0));
  }
  return t;
}

}  // namespace web
