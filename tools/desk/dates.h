// The calendar dates of what needs doing: the department model's dates (a date
// of the files read with the export's rule for two-digit years, days counted
// between dates, months added), and the two forms the desk alone needs.
#pragma once

#include <optional>
#include <string>

#include "records/person.h"

namespace desk {

using records::Date;
using records::date_of_day;
using records::day_number;
using records::file_date;
using records::iso_text;
using records::parse_date;
using records::plus_months;

// A date the files keep as a number (the eight further dates): the number written
// back as six digits with leading zeros, as the reports print it; nothing for 0.
std::optional<Date> number_date(float value);

inline Date plus_days(const Date& d, long days) { return date_of_day(day_number(d) + days); }

std::string compact_text(const Date& d);  // 19850315, as a calendar file writes a date

}  // namespace desk
