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

// "(618) 378-3018"; empty when there is none.
std::string phone_text(float area, float exchange, float line);
// A date of the files shown as 03/15/85, or the stored text when it is none.
std::string date_cell(std::string_view mmddyy);
// A date kept as a number (MMDDYY) shown as 03/15/85; empty for 0.
std::string number_date(float value);

// The date value of a date MMDDYY as the expiration lists compare them: the
// number YYMMDD, 0 for a blank date.
float date_value(std::string_view mmddyy);
float date_value(const Date& d);
// A certification's state on the as-of date, in words.
std::string state_words(const std::optional<Date>& expires, const Date& as_of, bool& expired);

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

// A table of certifications that expire, with their state on the as-of date.
struct Expiry;
std::string expiry_table(const std::vector<const Expiry*>& list, bool ems, const Asked& a);

}  // namespace web
