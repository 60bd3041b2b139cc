// The pieces the pages share: table cells and links, dates and states in words,
// the level table, the month chart and its table, the search form.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/web/department.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/table.h"

namespace web {

// The months in record order (July first), the months of the calendar, the levels.
extern const std::array<const char*, 12> SLOT_MONTHS;
extern const std::array<const char*, 12> MONTH_NAMES;
extern const std::array<const char*, 3> LEVELS;

std::string trimmed(std::string_view text);  // without blanks at either end
// A text of the files as plain UTF-8 (for CSV cells and chart labels).
std::string utf8(std::string_view bytes);

std::string td(std::string_view html, bool number = false);
std::string th(std::string_view text, bool number = false);
std::string link(std::string_view href, std::string_view html);
std::string member_href(int id, const Asked& a);  // the member's page at the as-of date

// The telephone as the lists print it, "618-378-3018"; empty when there is none.
std::string phone_text(float area, float exchange, float line);
// A date of the files shown as 03/15/1985, or the stored text when it is none.
std::string date_cell(std::string_view mmddyy);
// A date kept as a number (MMDDYY) shown as 03/15/1985; empty for 0.
std::string number_date(float value);
// A rate of pay as report 15 prints it, "12.5000".
std::string rate_text(float rate);

// A state of what needs doing in its word and its colour, which does not look
// like a link: "<span class="state overdue">overdue</span>".
std::string state_badge(desk::State state, std::string_view words);
// The state of an expiration date on the as-of date as a cell: its words
// ("expired 3 days ago", "expires in 6 days") in the colour of its state,
// sorting by the days.
Cell state_cell(const std::optional<Date>& expires, const Date& as_of);
// The further lines of a page in a notice box, each escaped: the settings'
// messages, the damage passed over.
std::string notice_lines(const std::vector<std::string>& lines);

// The table of hours and dollars by level and category: a column each figure,
// each level's categories and its total line. With only_hours, the categories
// with no hours there are left out.
struct LevelColumn {
  std::string heading;
  const LevelTable& cells;
  const std::array<float, 3>& totals;
  bool dollars = false;
};
std::string level_table(const std::array<std::string, 28>& categories,
                        const std::vector<LevelColumn>& columns,
                        const LevelTable* only_hours = nullptr);

// The chart of a record year's hours by month and level.
std::string month_chart(std::string_view caption, const std::array<LevelTable, 12>& hours);
// The same hours as a table, month by month; with amounts, the dollars of each
// month, and with year_hours and year_amounts, the line of the year.
struct MonthTable {
  const std::array<LevelTable, 12>& hours;
  const std::array<LevelTable, 12>* amounts = nullptr;
  const LevelTable* year_hours = nullptr;
  const LevelTable* year_amounts = nullptr;
  std::string_view table_class{};
};
std::string month_table(const MonthTable& t);

// The search form of a list: its fields, the as-of date kept, and its button.
struct FormChoice {
  std::string value{}, text{};
  bool selected = false;
  bool has_value = true;  // false: the option's text is its value
};
struct FormField {
  std::string label{}, name{};
  std::string type{};  // "search", "date", or "select" with its choices
  std::string value{};
  std::vector<FormChoice> choices{};
};
struct SearchForm {
  std::string_view action{};
  bool role_search = false;
  std::vector<FormField> fields{};
  std::string_view button{};
};
std::string search_form(const SearchForm& form, const Date& as_of);
// The field that chooses a shift of a list ("all", then the shifts, in order),
// chosen the one chosen; shifts are the shift texts of the list's members, as
// the files hold them, each shown once.
FormField shift_field(std::vector<std::string> shifts, std::string_view chosen);

// What the settings of trainrec say for the list of what needs doing: what is
// wrong in trainrec.toml, or that no further date falls due without it.
std::string settings_notes(const Snapshot& s);

// The links between the pages of hours (/hours, /hours/shifts, /hours/members),
// the month kept; here is the page's own path.
std::string hours_nav(const Asked& a, int month, std::string_view here);
// The form that chooses a month for a page of hours, with further fields.
std::string month_form(std::string_view action, int month, std::vector<FormField> more,
                       const Date& as_of);

// A table or a chart in a region that scrolls sideways when the screen is
// narrower than it, named for a screen reader.
std::string scrolled(std::string_view label, std::string_view html);

}  // namespace web
