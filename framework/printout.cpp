#include "framework/printout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace framework {

namespace {

// value's shortest decimal form split at the point, without sign: 2.35f gives
// "2" and "35".
void decimal_digits(float magnitude, std::string& whole, std::string& fraction) {
  char buffer[128];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  std::size_t point = text.find('.');
  whole = text.substr(0, point);
  fraction = point == std::string::npos ? "" : text.substr(point + 1);
  if (whole.empty()) whole = "0";
}

// Adds one to the last digit of a digit string, carrying.
void increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string date_text(std::string_view mmddyy, char separator) {
  std::string d(mmddyy.substr(0, 6));
  d.resize(6, ' ');
  return d.substr(0, 2) + separator + d.substr(2, 2) + separator + d.substr(4, 2);
}

std::string_view digit_mask(int n) { return DIGIT_MASK.substr(DIGIT_MASK.size() - n); }

std::string edit_mask(float value, std::string_view mask) {
  std::size_t point = mask.find('.');
  std::size_t left_places = point == std::string_view::npos ? mask.size() : point;
  std::size_t places = point == std::string_view::npos ? 0 : mask.size() - point - 1;
  bool grouped = mask.substr(0, left_places).find(',') != std::string_view::npos;

  if (!std::isfinite(value)) return std::string(mask.size(), '*');  // fits no mask
  std::string whole, fraction;
  decimal_digits(std::fabs(value), whole, fraction);
  // Round half away from zero at the last place the mask shows.
  bool round_up = fraction.size() > places && fraction[places] >= '5';
  fraction.resize(places, '0');
  if (round_up) {
    std::string all = whole + fraction;
    increment(all);
    whole = all.substr(0, all.size() - places);
    fraction = all.substr(all.size() - places);
  }
  std::size_t first = whole.find_first_not_of('0');
  whole = first == std::string::npos ? "0" : whole.substr(first);
  bool negative =
      value < 0 && (whole != "0" || fraction.find_first_not_of('0') != std::string::npos);

  if (grouped) {
    for (std::size_t i = whole.size(); i > 3; i -= 3) whole.insert(i - 3, ",");
  }
  if (negative) whole.insert(0, "-");
  // A value below 1 shows its 0 before the point only when a place is free for it.
  if (whole.size() > left_places && point != std::string_view::npos &&
      (whole == "0" || whole == "-0"))
    whole.pop_back();
  if (whole.size() > left_places) return std::string(mask.size(), '*');

  std::string out(left_places - whole.size(), ' ');
  out += whole;
  if (point != std::string_view::npos) out += "." + fraction;
  return out;
}

Printout& Printout::tab(int column) {
  if (column_ > column) end_line();
  if (column_ < column) put(std::string(static_cast<std::size_t>(column - column_), ' '));
  return *this;
}

Printout& Printout::text(std::string_view s) {
  // Texts come from the department's files: a control byte in one would act on
  // the printer (a line feed, a form feed, an escape sequence) and is printed as
  // a blank. Line ends and form feeds are the printout's own.
  const auto is_control = [](char c) {
    return static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) == 127;
  };
  if (std::none_of(s.begin(), s.end(), is_control)) {
    put(s);
    return *this;
  }
  std::string blanked(s);
  std::replace_if(blanked.begin(), blanked.end(), is_control, ' ');
  put(blanked);
  return *this;
}

Printout& Printout::number(float value, std::string_view mask) {
  put(edit_mask(value, mask));
  return *this;
}

Printout& Printout::end_line() {
  print_bytes(con_, "\r\n");
  column_ = 1;
  return *this;
}

Printout& Printout::empty_lines(int n) {
  for (int i = 0; i < n; ++i) end_line();
  return *this;
}

Printout& Printout::form_feed() {
  put(std::string(1, FORM_FEED));
  return end_line();
}

void Printout::put(std::string_view s) {
  print_bytes(con_, s);
  column_ += static_cast<int>(s.size());
}

}  // namespace framework
