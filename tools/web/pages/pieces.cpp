// The pieces the pages share.
#include "tools/web/pages/pieces.h"

#include <algorithm>

#include "framework/printout.h"
#include "records/person.h"
#include "tools/desk/settings.h"
#include "tools/export/export.h"
#include "tools/web/html.h"

namespace web {

// Indexed by slot - 1, where slot 1 is July and slot 7 is January. MONTH_NAMES goes by calendar
// month instead, so July is index 0 here and index 6 there; the two indexes must not be mixed.
const std::array<const char*, 12> SLOT_MONTHS = {"Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
                                                 "Jan", "Feb", "Mar", "Apr", "May", "Jun"};
const std::array<const char*, 12> MONTH_NAMES = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
const std::array<const char*, 3> LEVELS = {"Level I", "Level II", "Level III"};

// Only the space character is stripped, not tabs or line ends. "  A B " has its first other
// character at 2 and its last at 4, so 3 characters are kept: "A B".
std::string trimmed(std::string_view text) {
  const std::size_t a = text.find_first_not_of(' ');
  // A text of blanks alone ends here; substr would throw if started at npos.
  if (a == std::string_view::npos) return {};
  const std::size_t b = text.find_last_not_of(' ');
  return std::string(text.substr(a, b - a + 1));
}

std::string utf8(std::string_view bytes) { return exporter::field_text(bytes); }

// Neither td nor th escapes what it is given: the caller passes finished HTML. number adds the
// class "n" to the cell.
std::string td(std::string_view html, bool number) {
  return std::string(number ? "<td class=\"n\">" : "<td>") + std::string(html) + "</td>";
}
std::string th(std::string_view text, bool number) {
  return std::string(number ? "<th scope=\"col\" class=\"n\">" : "<th scope=\"col\">") +
         std::string(text) + "</th>";
}

// href is escaped here, so pass it plain, with its "&" as it is; html goes in unchanged and must
// be escaped already.
std::string link(std::string_view href, std::string_view html) {
  return "<a href=\"" + escaped(href) + "\">" + std::string(html) + "</a>";
}

// Only the as-of date goes along; the other fields of the list's query are left behind.
std::string member_href(int id, const Asked& a) {
  return "/members/" + std::to_string(id) + query_text({{"as_of", iso_text(a.as_of)}});
}

// The number counts as missing only when all three parts are 0; one part other than 0 is enough to
// print it.
std::string phone_text(float area, float exchange, float line) {
  if (area == 0 && exchange == 0 && line == 0) return {};
  return records::telephone_text(area, exchange, line);
}

std::string date_cell(std::string_view mmddyy) {
  const std::optional<Date> d = file_date(mmddyy);
  return d ? shown_date(*d) : file_text(mmddyy);
}

// A number loses the leading zero of its month, so it is padded back to six digits before it is
// read: 31585 becomes "031585", shown as 03/15/1985. Six digits that are no date are shown as they
// stand.
std::string number_date(float value) {
  if (value <= 0) return std::string();
  const std::string t = framework::zero_pad(value, 6);
  const std::optional<Date> d = file_date(t);
  return d ? shown_date(*d) : escaped(t);
}

std::string rate_text(float rate) { return trimmed(framework::edit_mask(rate, "##.####")); }

std::string state_badge(desk::State state, std::string_view words) {
  return std::string("<span class=\"state ") + desk::state_key(state) + "\">" + escaped(words) +
         "</span>";
}

// The words, the colour and the sort rank all come from one count of days, so they cannot
// disagree.
Cell state_cell(const std::optional<Date>& expires, const Date& as_of) {
  if (!expires) {
    Cell c = html_cell("no date", state_badge(desk::State::UNDATED, "no date"));
    // A rank beyond any real count of days, which puts the undated after every dated cell in
    // rising order.
    c.rank = 1e9;
    return c;
  }
  // Negative once the date is past: an expiration on 03/15 seen as of 03/18 gives -3, "expired 3
  // days ago". On the day itself it is 0, which is not yet overdue.
  const long days = day_number(*expires) - day_number(as_of);
  std::string words =
      days < 0    ? "expired " + std::to_string(-days) + (days == -1 ? " day ago" : " days ago")
      : days == 0 ? "expires today"
                  : "expires in " + std::to_string(days) + (days == 1 ? " day" : " days");
  // The tests must stay in rising order, as each relies on the ones before having failed. The
  // upper limits are inclusive: 0 to 30 give DUE_30, 31 gives DUE_60, 90 gives DUE_90 and 91 gives
  // LATER.
  const desk::State state = days < 0     ? desk::State::OVERDUE
                            : days <= 30 ? desk::State::DUE_30
                            : days <= 60 ? desk::State::DUE_60
                            : days <= 90 ? desk::State::DUE_90
                                         : desk::State::LATER;
  Cell c = html_cell(words, state_badge(state, words));
  // Ranked by number because as text "expires in 10 days" would come before "expires in 6 days".
  c.rank = static_cast<double>(days);
  return c;
}

std::string notice_lines(const std::vector<std::string>& lines) {
  if (lines.empty()) return {};
  std::string out = "<div class=\"notice\" role=\"note\">";
  for (const std::string& l : lines) out += "<p>" + escaped(l) + "</p>";
  return out + "</div>\n";
}

// At most one note comes back, and the order decides which: messages about the settings come
// first, and the note on further dates is considered only when there are none.
std::string settings_notes(const Snapshot& s) {
  if (!s.settings.messages.empty()) {
    std::vector<std::string> lines = {
        std::string(desk::SETTINGS_FILE) +
        " is not all right: the due intervals it gives rightly are counted, the rest are not."};
    // Added unescaped, since notice_lines escapes each line.
    lines.insert(lines.end(), s.settings.messages.begin(), s.settings.messages.end());
    return notice_lines(lines);
  }
  // One interval above 0 is enough to drop the note, even if other captions have none.
  if (std::any_of(s.settings.due_months.begin(), s.settings.due_months.end(),
                  [](int months) { return months > 0; }))
    return {};
  std::string captions;
  // Blank captions are passed over; when no caption has text there is nothing to name and no note.
  for (const std::string& c : s.desk.captions)
    if (!c.empty()) captions += (captions.empty() ? "" : ", ") + c;
  if (captions.empty()) return {};
  return "<p class=\"note\">The further dates (" + escaped(captions) +
         ") are not counted as due: " + std::string(desk::SETTINGS_FILE) +
         " in the department's directory gives how often each falls due.</p>\n";
}

// The links keep the month and the as-of date and drop other fields, such as a chosen shift. here
// must equal one of the three paths exactly, without a query; otherwise no entry is marked as the
// current page.
std::string hours_nav(const Asked& a, int month, std::string_view here) {
  const Query q = {{"month", std::to_string(month)}, {"as_of", iso_text(a.as_of)}};
  std::string out = "<nav aria-label=\"Pages of hours\"><ul class=\"tabs\">";
  for (const auto& [path, words] :
       {std::pair{"/hours", "By level and category"}, std::pair{"/hours/shifts", "By shift"},
        std::pair{"/hours/members", "By member"}})
    out += std::string("<li>") +
           (here == path ? "<strong aria-current=\"page\">" + std::string(words) + "</strong>"
                         : link(path + query_text(q), words)) +
           "</li>";
  return out + "</ul></nav>\n";
}

// month is a calendar month, 1 for January, not a record slot. Outside 1 to 12 no choice is
// marked, and a browser then shows the first, January. The month field is put ahead of those in
// more.
std::string month_form(std::string_view action, int month, std::vector<FormField> more,
                       const Date& as_of) {
  FormField field{.label = "Month", .name = "month", .type = "select", .value = {}, .choices = {}};
  for (int k = 1; k <= 12; ++k)
    field.choices.push_back(
        {.value = std::to_string(k), .text = MONTH_NAMES[k - 1], .selected = k == month});
  more.insert(more.begin(), std::move(field));
  return search_form({.action = action, .fields = std::move(more), .button = "Show"}, as_of);
}

// The tabindex lets the region take the keyboard's focus, so it can be scrolled without a mouse.
// label is escaped, html is not.
std::string scrolled(std::string_view label, std::string_view html) {
  return "<div class=\"scroll\" role=\"region\" tabindex=\"0\" aria-label=\"" + escaped(label) +
         "\">" + std::string(html) + "</div>\n";
}

namespace {

// A figure of the level table as the reports print it.
std::string figure(float value, bool dollars, bool total) {
  if (total) return dollars ? amount_total_text(value) : hours_total_text(value);
  return dollars ? amount_text(value) : hours_text(value);
}

}  // namespace

// Each column refers to its cells and totals rather than holding them, so they must outlive the
// call. The total lines print the totals given and are not summed from the rows, so they also
// cover rows left out through only_hours.
std::string level_table(const std::array<std::string, 28>& categories,
                        const std::vector<LevelColumn>& columns, const LevelTable* only_hours) {
  std::string out = "<table class=\"cells\"><thead><tr>" + th("Level") + th("Category");
  for (const LevelColumn& c : columns) out += th(c.heading, true);
  out += "</tr></thead><tbody>";
  for (int l = 0; l < 3; ++l) {
    for (int k = 0; k < 28; ++k) {
      // The row goes by the hours in only_hours alone: a category with dollars but no hours there
      // is left out of all columns.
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
  return scrolled("Hours by level and category", out + "</tbody></table>");
}

// Turns the figures round: hours is kept by month and then level, while the chart wants a series
// for each level with twelve values, in the order of the labels.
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

// The rows run in record order, July first. Dollars have a single column, the three levels added
// together, while hours have one for each level.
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
  // The year line needs both pointers; one alone gives no line. It always writes a dollars cell,
  // so give amounts along with them, or the line is one cell wider than the heading.
  if (t.year_hours && t.year_amounts) {
    const std::array<float, 3> yh = level_totals(*t.year_hours), yd = level_totals(*t.year_amounts);
    out += "<tr><th scope=\"row\">Year</th>";
    for (int l = 0; l < 3; ++l) out += td(hours_total_text(yh[l]), true);
    out += td(amount_total_text(yd[0] + yd[1] + yd[2]), true) + "</tr>";
  }
  return scrolled("Hours by month", out + "</tbody></table>");
}

namespace {

// name serves as both the id that the label points to and the field's name in the query, so it
// must not occur twice on a page. name and type go in unescaped; the label, value and choices are
// escaped.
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

// The steps depend on their order: trimming first makes "B " and "B" the same, and unique drops
// only neighbours, so the sort must come before it. {"B ", "A", "", "B"} gives A and B. chosen is
// compared with the trimmed texts, so it must come without outer blanks; if it matches none, a
// browser shows "all".
FormField shift_field(std::vector<std::string> shifts, std::string_view chosen) {
  for (std::string& sh : shifts) sh = trimmed(sh);
  std::erase(shifts, std::string());
  std::sort(shifts.begin(), shifts.end());
  shifts.erase(std::unique(shifts.begin(), shifts.end()), shifts.end());
  FormField shift{.label = "Shift", .name = "shift", .type = "select", .value = {}, .choices = {}};
  // The empty value has to be written out: an option without one would send its text, "all", as
  // the shift.
  shift.choices.push_back({.value = "", .text = "all"});
  for (const std::string& sh : shifts)
    shift.choices.push_back(
        {.value = sh, .text = sh, .selected = sh == chosen, .has_value = false});
  return shift;
}

// A form sent with GET replaces the query of its action by its own fields, so the as-of date would
// be lost without the hidden field.
std::string search_form(const SearchForm& form, const Date& as_of) {
  std::string out = "<form class=\"search\" method=\"get\" action=\"" + std::string(form.action) +
                    "\"" + (form.role_search ? " role=\"search\"" : "") + ">";
  for (const FormField& f : form.fields) out += form_field(f);
  return out + "<input type=\"hidden\" name=\"as_of\" value=\"" + iso_text(as_of) +
         "\"><div><button type=\"submit\">" + std::string(form.button) + "</button></div></form>\n";
}

}  // namespace web
