// Calendar dates for the list of what needs doing.
#include "tools/desk/dates.h"

#include <algorithm>
#include <cmath>

#include "framework/console.h"

namespace desk {

namespace {

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : DAYS[m - 1];
}

std::optional<int> digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::optional<Date> checked(int y, int m, int d) {
  if (m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return std::nullopt;
  return Date{y, m, d};
}

std::string padded(int n, int width) {
  std::string s = std::to_string(n);
  return std::string(s.size() < static_cast<std::size_t>(width) ? width - s.size() : 0, '0') + s;
}

}  // namespace

std::optional<Date> file_date(std::string_view mmddyy) {
  if (mmddyy.size() != 6) return std::nullopt;
  const auto m = digits(mmddyy.substr(0, 2)), d = digits(mmddyy.substr(2, 2)),
             y = digits(mmddyy.substr(4, 2));
  if (!m || !d || !y) return std::nullopt;
  return checked(*y >= 30 ? 1900 + *y : 2000 + *y, *m, *d);
}

std::optional<Date> number_date(float value) {
  if (!(value > 0.0f) || value >= 1e6f || value != std::trunc(value)) return std::nullopt;
  return file_date(framework::zero_pad(value, 6));
}

std::optional<Date> parse_date(std::string_view text) {
  if (text.size() == 6) return file_date(text);
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    const auto y = digits(text.substr(0, 4)), m = digits(text.substr(5, 2)),
               d = digits(text.substr(8, 2));
    if (!y || !m || !d) return std::nullopt;
    return checked(*y, *m, *d);
  }
  return std::nullopt;
}

long day_number(const Date& date) {
  // Days from the civil calendar, the year taken from March so the leap day is last.
  const int y = date.year - (date.month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date date_of_day(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Date{static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

Date plus_days(const Date& d, long days) { return date_of_day(day_number(d) + days); }

Date plus_months(const Date& d, int months) {
  const int index = d.year * 12 + (d.month - 1) + months;
  const int year = index / 12, month = index % 12 + 1;
  return Date{year, month, std::min(d.day, days_in_month(year, month))};
}

std::string iso_text(const Date& d) {
  return padded(d.year, 4) + "-" + padded(d.month, 2) + "-" + padded(d.day, 2);
}

std::string compact_text(const Date& d) {
  return padded(d.year, 4) + padded(d.month, 2) + padded(d.day, 2);
}

}  // namespace desk
