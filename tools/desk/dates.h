// The calendar dates of what needs doing: a date of the files read with the
// export's rule for two-digit years, days counted between dates, months added.
// Everything the desk knows of dates stands here.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace desk {

struct Date {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const Date&) const = default;
};

// A date of the files, six digits MMDDYY: years 30-99 are 19YY, 00-29 20YY;
// nothing for a blank field, a field that is not six digits or a day that is not
// in the calendar (022985).
std::optional<Date> file_date(std::string_view mmddyy);
// A date the files keep as a number (the eight further dates): the number written
// back as six digits with leading zeros, as the reports print it; nothing for 0.
std::optional<Date> number_date(float value);
// MMDDYY or YYYY-MM-DD, as a command line or a query gives a date.
std::optional<Date> parse_date(std::string_view text);

long day_number(const Date& d);  // days since 1970-01-01
Date date_of_day(long days);
Date plus_days(const Date& d, long days);
// The same day so many months later; the last day of the month where it has no
// such day (01/31 and one month: 02/28, or 02/29 in a leap year).
Date plus_months(const Date& d, int months);

std::string iso_text(const Date& d);      // 1985-03-15
std::string compact_text(const Date& d);  // 19850315, as a calendar file writes a date

}  // namespace desk
