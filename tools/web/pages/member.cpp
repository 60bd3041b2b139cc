// One member's page: the certifications, the hours of the record year, the
// teams, the achievement dates and the record.
#include <algorithm>

#include "framework/printout.h"
#include "records/person.h"
#include "tools/check/check.h"
#include "tools/web/html.h"
#include "tools/web/pages/lists.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

std::string row(std::string_view caption, const std::string& html_value) {
  return "<tr><th scope=\"row\">" + std::string(caption) + "</th><td>" + html_value + "</td></tr>";
}

// The rows of the record every page shows, the age in place of the birth date.
std::string record_rows(const MemberPage& m, const Date& as_of) {
  const records::PersonRecord& p = m.person;
  std::string out;
  out += row("Name", file_text(p.name));
  out += row("Address", file_text(p.street) + ", " + file_text(p.city) + " " + file_text(p.state) +
                            " " + framework::zero_pad(p.zip, 5));
  out += row("Telephone", escaped(phone_text(p.area_code, p.exchange, p.line_number)));
  out += row("Rank", file_text(p.rank));
  out += row("Shift (assignment)", file_text(p.assignment));
  out += row("Superior", file_text(p.superior));
  out += row("Seniority", file_text(p.seniority));
  out += row("Entered fire service", date_cell(p.service_date));
  out += row("Appointed", date_cell(p.appointed_date));
  out += row("Manual issued", file_text(p.manual_issued) + " " + date_cell(p.manual_date));
  out += row("MCS evaluation " + file_text(m.params.mcs1), file_text(p.mcs1_done));
  out += row("MCS evaluation " + file_text(m.params.mcs2), file_text(p.mcs2_done));
  out += row("EMS certificate number", file_text(p.ems_number));
  out += row("Past departments", file_text(p.past_departments));
  out += row("Degree", file_text(p.degree) + " " + file_text(p.degree_type) + " " +
                           file_text(p.college) + " " + number_date(p.degree_date));
  out += row("Skills", file_text(p.skills));
  out += row("Goals", file_text(p.goals));
  out += row("Preferred", file_text(p.preferred));
  for (int k = 0; k < 8; ++k)
    if (p.dates[k] > 0) out += row(file_text(m.params.captions[k]), number_date(p.dates[k]));
  if (const std::optional<Date> born = file_date(p.birth_date)) {
    int age = as_of.year - born->year;
    if (std::pair(as_of.month, as_of.day) < std::pair(born->month, born->day)) --age;
    out += row("Age", std::to_string(age));
  }
  return out;
}

// The rows of the private fields, shown only when the site is given them.
std::string private_rows(const records::PersonRecord& p) {
  std::string out;
  out += row("Social security number", p.ssn_text());
  out += row("Birth date", date_cell(p.birth_date));
  out += row("Driver's licence", file_text(p.licence));
  out += row("Height", framework::trim_number(p.height));
  out += row("Weight", framework::trim_number(p.weight));
  out += row("Eyes", file_text(p.eyes));
  out += row("Hair", file_text(p.hair));
  out += row("Race", file_text(p.race));
  out += row("Religion", file_text(p.religion));
  out += row("Identifying marks", file_text(p.id_marks));
  return out;
}

// What the member has to do, each item with its date and state: the
// certifications, the further dates that fall due, the manual and the
// evaluations.
std::string due_items(const PageRequest& r, const MemberPage& m) {
  desk::Department d = desk::department_of(m.params);
  desk::add_member(d, m.person, m.record);
  const desk::Settings settings = desk::read_settings(r.options.dir, d.captions);
  const desk::DueList list = desk::due_list(d, (r.asked.as_of), settings);
  std::vector<const desk::DueItem*> items;
  for (const desk::DueItem& i : list.items) items.push_back(&i);
  Table t = due_table(items);
  keep_columns(t, {"item", "date", "due", "when", "state"});
  t.label = "What the member has to do";
  const Listed l = listed(std::move(t), r.asked);
  std::string out = "<h2 id=\"due\">What needs doing</h2>\n";
  if (!m.person.holds_ems()) out += "<p>No EMS certification.</p>\n";
  return out + (l.table.rows.empty() ? "<p>Nothing.</p>\n" : table_html(l.table, l.view, r.asked));
}

// The hours: month by month and level, then the cells of the reports by
// individual for the as-of month, the year to it and the whole record year.
std::string hours(const MemberPage& m, const Date& as_of) {
  std::string out = "<h2 id=\"hours\">Hours in the record year</h2>\n";
  out += month_chart("Hours of " + utf8(m.person.name) + " by month and level", m.slot_hours) +
         month_table({.hours = m.slot_hours, .table_class = "by-month"});
  const std::string month = MONTH_NAMES[as_of.month - 1];
  const std::string to_date = "July to " + month;
  return out + "<h3>By level and category</h3>\n" +
         level_table(m.params.categories,
                     {{month + " hours", m.month_hours, m.month_totals, false},
                      {month + " dollars", m.month_amounts, m.month_amount_totals, true},
                      {to_date + " hours", m.to_date_hours, m.to_date_totals, false},
                      {to_date + " dollars", m.to_date_amounts, m.to_date_amount_totals, true},
                      {"Record year hours", m.year_hours, m.year_totals, false},
                      {"Record year dollars", m.year_amounts, m.year_amount_totals, true}},
                     &m.year_hours);
}

std::string teams(const MemberPage& m, const Asked& a) {
  const records::PersonRecord& p = m.person;
  std::string out = "<h2>Special teams</h2>\n<table><thead><tr>" + th("Team") + th("Assigned") +
                    th("Certified") + "</tr></thead><tbody>";
  bool any_team = false;
  for (int t = 1; t <= records::TEAM_COUNT; ++t) {
    const bool assigned = p.on_team(t);
    const float date = m.achieve.team_date(t);
    if (!assigned && date <= 0) continue;
    any_team = true;
    const std::string href =
        "/teams" + query_text({{"as_of", iso_text(a.as_of)}}) + "#team-" + std::to_string(t);
    out += "<tr>" + td(link(href, file_text(m.teams.name_of(t)))) + td(assigned ? "yes" : "no") +
           td(date > 0 ? number_date(date) : "not certified") + "</tr>";
  }
  if (!any_team) out += "<tr><td colspan=\"3\">none</td></tr>";
  return out + "</tbody></table>\n";
}

std::string achievements(const MemberPage& m) {
  std::string achieved;
  for (int k = 1; k < records::FIRST_TEAM_LEVEL; ++k)
    if (m.achieve.date_of_level(k) > 0)
      achieved += "<tr>" + td(escaped(records::LEVEL_CAPTIONS[k - 1])) +
                  td(number_date(m.achieve.date_of_level(k))) + "</tr>";
  return "<h2>Achievement dates</h2>\n" +
         (achieved.empty() ? "<p>None.</p>\n"
                           : "<table><thead><tr>" + th("Level") + th("Reached") +
                                 "</tr></thead><tbody>" + achieved + "</tbody></table>\n");
}

// The record of DATA01.DAT that holds the ID, walked in record order as the
// lists of all members walk it; 0 for none.
std::size_t record_holding(const records::RandomFile& data01, int id, records::PersonRecord& p) {
  for (std::size_t n = 1; !records::read_person(data01, n, p); ++n) {
    records::unpack_person(p);
    if (p.id == static_cast<float>(id)) return n;
  }
  return 0;
}

// The page of an ID the lookup by ID does not find: no member has it, or the
// department holds the member but EODCTL.DAT's count or the index keeps the
// reports from finding him, which is said with what trainrec check says.
Response not_found(const PageRequest& r, int id) {
  const std::string title = "Member " + std::to_string(id);
  records::PersonRecord p;
  const std::size_t record = record_holding(r.files->file(records::File::PERSONNEL), id, p);
  if (record == 0)
    return html_page(r, title, "<p>No member has ID number " + std::to_string(id) + ".</p>\n", 404);
  const std::string why = trainrec::lookup_failure(
      r.files->file(records::File::INDEX), r.files->file(records::File::CONTROL), "the member");
  return html_page(r, title,
                   problem_html(r, "The reports cannot find ID number " + std::to_string(id) +
                                       ", though DATA01.DAT holds it (" + utf8(p.name) +
                                       ", record " + std::to_string(record) + "): " + why + "."),
                   404);
}

}  // namespace

Response member_page(const PageRequest& r) {
  const int id = r.number;
  const Date& as_of = r.asked.as_of;
  const MemberPage m = read_member(*r.files, id, record_slot(as_of));
  if (!m.problem.empty()) return unreadable(r, "Member " + std::to_string(id), m.problem);
  if (!m.found) return not_found(r, id);
  const records::PersonRecord& p = m.person;
  std::string body;
  if (p.deleted())
    body += "<p class=\"deleted\" role=\"note\">This member is deleted: the reports leave " +
            file_text(p.name) + " out.</p>\n";
  body += due_items(r, m) + hours(m, as_of) + teams(m, r.asked) + achievements(m);
  body += "<h2>Record</h2>\n" +
          scrolled("Record", "<table class=\"record\"><tbody>" + record_rows(m, as_of) +
                                 (r.options.include_private ? private_rows(p) : "") +
                                 "</tbody></table>");
  body += "<h2>Printed</h2>\n<p>" +
          link("/printed" + query_text({{"member", std::to_string(id)}}),
               "The report runs printed for " + file_text(p.name)) +
          " (from the printer's log of runs).</p>\n";
  return html_page(r, "Member " + std::to_string(id) + ": " + utf8(p.name), body);
}

}  // namespace web
