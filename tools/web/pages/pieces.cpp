// The pieces the pages share.
#include "tools/web/pages/pieces.h"

#include <algorithm>

#include "framework/printout.h"
#include "records/person.h"
#include "tools/export/export.h"
#include "tools/web/html.h"
#include "tools/web/pages/lists.h"

namespace web {

const std::array<const char*, 12> SLOT_MONTHS = {"Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
                                                 "Jan", "Feb", "Mar", "Apr", "May", "Jun"};
const std::array<const char*, 12> MONTH_NAMES = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
const std::array<const char*, 3> LEVELS = {"Level I", "Level II", "Level III"};

std::string trimmed(std::string_view text) {
  const std::size_t a = text.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const std::size_t b = text.find_last_not_of(' ');
  return std::string(text.substr(a, b - a + 1));
}

std::string utf8(std::string_view bytes) { return exporter::field_text(bytes); }

std::string td(std::string_view html, bool number) {
  return std::string(number ? "<td class=\"n\">" : "<td>") + std::string(html) + "</td>";
}
std::string th(std::string_view text, bool number) {
  return std::string(number ? "<th scope=\"col\" class=\"n\">" : "<th scope=\"col\">") +
         std::string(text) + "</th>";
}

std::string link(std::string_view href, std::string_view html) {
  return "<a href=\"" + escaped(href) + "\">" + std::string(html) + "</a>";
}

std::string member_href(int id, const Asked& a) {
  return "/members/" + std::to_string(id) + query_text({{"as_of", iso_text(a.as_of)}});
}

std::string phone_text(float area, float exchange, float line) {
  if (area == 0 && exchange == 0 && line == 0) return {};
  return "(" + framework::zero_pad(area, 3) + ") " + framework::zero_pad(exchange, 3) + "-" +
         framework::zero_pad(line, 4);
}

std::string date_cell(std::string_view mmddyy) {
  const std::optional<Date> d = file_date(mmddyy);
  return d ? shown_date(*d) : file_text(mmddyy);
}

std::string number_date(float value) {
  if (value <= 0) return std::string();
  const std::string t = framework::zero_pad(value, 6);
  const std::optional<Date> d = file_date(t);
  return d ? shown_date(*d) : escaped(t);
}

float date_value(std::string_view mmddyy) {
  std::string d(mmddyy.substr(0, std::min<std::size_t>(6, mmddyy.size())));
  d.resize(6, ' ');
  return records::number_text(d.substr(4, 2) + d.substr(0, 4));
}
float date_value(const Date& d) {
  return static_cast<float>((d.year % 100) * 10000 + d.month * 100 + d.day);
}

std::string state_words(const std::optional<Date>& expires, const Date& as_of, bool& expired) {
  expired = false;
  if (!expires) return "no date";
  const long days = day_number(*expires) - day_number(as_of);
  if (days < 0) {
    expired = true;
    return "expired " + std::to_string(-days) + (days == -1 ? " day ago" : " days ago");
  }
  if (days == 0) return "expires today";
  return "expires in " + std::to_string(days) + (days == 1 ? " day" : " days");
}

namespace {

// A figure of the level table as the reports print it.
std::string figure(float value, bool dollars, bool total) {
  if (total) return dollars ? amount_total_text(value) : hours_total_text(value);
  return dollars ? amount_text(value) : hours_text(value);
}

}  // namespace

std::string level_table(const std::array<std::string, 28>& categories,
                        const std::vector<LevelColumn>& columns, const LevelTable* only_hours) {
  std::string out = "<table class=\"cells\"><thead><tr>" + th("Level") + th("Category");
  for (const LevelColumn& c : columns) out += th(c.heading, true);
  out += "</tr></thead><tbody>";
  for (int l = 0; l < 3; ++l) {
    for (int k = 0; k < 28; ++k) {
      if (only_hours && (*only_hours)[l][k] == 0) continue;
      out += "<tr>" + td(LEVELS[l]) + td(std::to_string(k + 1) + " " + file_text(categories[k]));
      for (const LevelColumn& c : columns) out += td(figure(c.cells[l][k], c.dollars, false), true);
      out += "</tr>";
    }
    out += "<tr class=\"total\"><th scope=\"row\" colspan=\"2\">Total " + std::string(LEVELS[l]) +
           "</th>";
    for (const LevelColumn& c : columns) out += td(figure(c.totals[l], c.dollars, true), true);
    out += "</tr>";
  }
  return out + "</tbody></table>\n";
}

std::string month_chart(std::string_view caption, const std::array<LevelTable, 12>& hours) {
  std::vector<std::string> labels(SLOT_MONTHS.begin(), SLOT_MONTHS.end());
  std::vector<ChartSeries> series(3);
  for (int l = 0; l < 3; ++l) {
    series[l].name = LEVELS[l];
    for (int slot = 1; slot <= 12; ++slot)
      series[l].values.push_back(level_totals(hours[slot - 1])[l]);
  }
  return bar_chart(caption, labels, series);
}

std::string month_table(const MonthTable& t) {
  std::string out = "<table" +
                    (t.table_class.empty() ? "" : " class=\"" + std::string(t.table_class) + "\"") +
                    "><thead><tr>" + th("Month");
  for (int l = 0; l < 3; ++l) out += th(LEVELS[l], true);
  if (t.amounts) out += th("Dollars", true);
  out += "</tr></thead><tbody>";
  for (int slot = 1; slot <= 12; ++slot) {
    const std::array<float, 3> h = level_totals(t.hours[slot - 1]);
    out += "<tr><th scope=\"row\">" + std::string(SLOT_MONTHS[slot - 1]) + "</th>";
    for (int l = 0; l < 3; ++l) out += td(hours_total_text(h[l]), true);
    if (t.amounts) {
      const std::array<float, 3> d = level_totals((*t.amounts)[slot - 1]);
      out += td(amount_total_text(d[0] + d[1] + d[2]), true);
    }
    out += "</tr>";
  }
  if (t.year_hours && t.year_amounts) {
    const std::array<float, 3> yh = level_totals(*t.year_hours), yd = level_totals(*t.year_amounts);
    out += "<tr><th scope=\"row\">Year</th>";
    for (int l = 0; l < 3; ++l) out += td(hours_total_text(yh[l]), true);
    out += td(amount_total_text(yd[0] + yd[1] + yd[2]), true) + "</tr>";
  }
  return out + "</tbody></table>\n";
}

namespace {

std::string form_field(const FormField& f) {
  std::string out = "<div><label for=\"" + f.name + "\">" + escaped(f.label) + "</label><br>";
  if (f.type != "select")
    return out + "<input id=\"" + f.name + "\" name=\"" + f.name + "\" type=\"" + f.type +
           "\" value=\"" + escaped(f.value) + "\"></div>";
  out += "<select id=\"" + f.name + "\" name=\"" + f.name + "\">";
  for (const FormChoice& c : f.choices)
    out += "<option" + (c.has_value ? " value=\"" + escaped(c.value) + "\"" : std::string()) +
           (c.selected ? " selected" : "") + ">" + escaped(c.text) + "</option>";
  return out + "</select></div>";
}

}  // namespace

std::string search_form(const SearchForm& form, const Date& as_of) {
  std::string out = "<form class=\"search\" method=\"get\" action=\"" + std::string(form.action) +
                    "\"" + (form.role_search ? " role=\"search\"" : "") + ">";
  for (const FormField& f : form.fields) out += form_field(f);
  return out + "<input type=\"hidden\" name=\"as_of\" value=\"" + iso_text(as_of) +
         "\"><div><button type=\"submit\">" + std::string(form.button) + "</button></div></form>\n";
}

std::string expiry_table(const std::vector<const Expiry*>& list, bool ems, const Asked& a) {
  if (list.empty()) return "<p>None.</p>\n";
  std::string out = "<table><thead><tr>" + th("Name") + th("ID", true) +
                    th(ems ? "Type" : "Level") + (ems ? th("Cert. no.") : "") + th("Expires") +
                    th("State") + "</tr></thead><tbody>";
  for (const Expiry* e : list) {
    bool expired = false;
    const std::string words = state_words(e->date, a.as_of, expired);
    out += std::string("<tr") + (expired ? " class=\"expired\"" : "") + ">" +
           td(link(member_href(e->member->id, a), file_text(e->member->name))) +
           td(std::to_string(e->member->id), true) + td(file_text(e->level)) +
           (ems ? td(file_text(e->number)) : "") +
           td(e->date ? shown_date(*e->date) : file_text(e->stored)) + td(escaped(words)) + "</tr>";
  }
  return out + "</tbody></table>\n";
}

}  // namespace web
