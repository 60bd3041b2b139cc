#include "framework/printout.h"

#include <charconv>
#include <cmath>
#include <cstdint>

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

std::string_view digit_mask(int n) { return DIGIT_MASK.substr(DIGIT_MASK.size() - n); }

namespace {

// How a mask lays a value out: places left of the point, places after it, and
// whether the left places group digits by three.
struct MaskShape {
  std::size_t point, left_places, places;
  bool grouped;
  explicit MaskShape(std::string_view mask)
      : point(mask.find('.')),
        left_places(point == std::string_view::npos ? mask.size() : point),
        places(point == std::string_view::npos ? 0 : mask.size() - point - 1),
        grouped(mask.substr(0, left_places).find(',') != std::string_view::npos) {}
  bool has_point() const { return point != std::string_view::npos; }
};

// The value as a whole number of units of its last decimal place, when its
// shortest decimal text has at most two places and it is below 100000: 12.5f
// gives 125 with 1 place. A value of one or two places is the float nearest to
// that decimal (float division of an exact whole number is rounded correctly),
// and below 100000 no other decimal of as many places is as near.
bool exact_decimal(float value, std::int64_t& units, int& decimals) {
  static constexpr float SCALE[3] = {1.0f, 10.0f, 100.0f};
  const double v = value;
  if (!(std::fabs(v) < 100000.0)) return false;
  for (int d = 0; d < 3; ++d) {
    const double scaled = std::nearbyint(v * SCALE[d]);  // exact: 24 bits times 7 bits
    const float back = static_cast<float>(scaled) / SCALE[d];
    if (back == value) {
      units = static_cast<std::int64_t>(scaled);
      decimals = d;
      return true;
    }
  }
  return false;
}

// The layout of an exact decimal, as edit_mask_shortest lays out its text.
std::string lay_out_units(std::int64_t units, int decimals, bool negative_value, const MaskShape& m,
                          std::size_t width) {
  static constexpr std::int64_t POWERS[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  std::uint64_t magnitude = static_cast<std::uint64_t>(units < 0 ? -units : units);
  const auto places = static_cast<int>(m.places);
  if (places > 7) return {};  // not laid out here
  if (decimals > places) {
    // Half away from zero at the last place the mask shows.
    const auto drop = static_cast<std::uint64_t>(POWERS[decimals - places]);
    const std::uint64_t rest = magnitude % drop;
    magnitude = magnitude / drop + (rest * 2 >= drop ? 1 : 0);
  } else {
    magnitude *= static_cast<std::uint64_t>(POWERS[places - decimals]);
  }
  const auto unit = static_cast<std::uint64_t>(POWERS[places]);
  std::uint64_t whole = magnitude / unit, fraction = magnitude % unit;
  const bool negative = negative_value && magnitude != 0;

  char digits[40];  // the whole part as text, sign and groups included, from the right
  std::size_t n = 0;
  int in_group = 0;
  do {
    if (m.grouped && in_group == 3) {
      digits[n++] = ',';
      in_group = 0;
    }
    digits[n++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
    ++in_group;
  } while (whole != 0);
  if (negative) digits[n++] = '-';
  // A value below 1 shows its 0 before the point only when a place is free for it.
  const bool zero_whole = digits[0] == '0' && (n == 1 || (n == 2 && negative));
  if (n > m.left_places && m.has_point() && zero_whole) {
    digits[0] = digits[1];  // the sign, when there is one, stands alone
    --n;
  }
  if (n > m.left_places) return std::string(width, '*');

  std::string out(width, ' ');
  std::size_t at = m.left_places;
  for (std::size_t i = 0; i < n; ++i) out[--at] = digits[i];
  if (m.has_point()) {
    out[m.left_places] = '.';
    for (std::size_t i = width; i-- > m.left_places + 1;) {
      out[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
  }
  return out;
}

}  // namespace

std::string edit_mask(float value, std::string_view mask) {
  std::int64_t units = 0;
  int decimals = 0;
  const MaskShape m(mask);
  if (m.places <= 7 && exact_decimal(value, units, decimals))
    return lay_out_units(units, decimals, value < 0, m, mask.size());
  return edit_mask_shortest(value, mask);
}

std::string edit_mask_shortest(float value, std::string_view mask) {
  const MaskShape m(mask);
  const std::size_t left_places = m.left_places, places = m.places;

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

  if (m.grouped) {
    for (std::size_t i = whole.size(); i > 3; i -= 3) whole.insert(i - 3, ",");
  }
  if (negative) whole.insert(0, "-");
  // A value below 1 shows its 0 before the point only when a place is free for it.
  if (whole.size() > left_places && m.has_point() && (whole == "0" || whole == "-0"))
    whole.pop_back();
  if (whole.size() > left_places) return std::string(mask.size(), '*');

  std::string out(left_places - whole.size(), ' ');
  out += whole;
  if (m.has_point()) out += "." + fraction;
  return out;
}

Printout& Printout::tab(int column) {
  if (column_ > column) end_line();
  if (column_ < column) {
    const auto blanks = static_cast<std::size_t>(column - column_);
    if (blanks <= BLANKS.size()) {
      put(std::string_view(BLANKS).substr(0, blanks));
    } else {
      put(std::string(blanks, ' '));
    }
  }
  return *this;
}

Printout& Printout::text(std::string_view s) {
  put(s);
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
  print_bytes(con_, "\f\r\n");  // one piece: the printer then knows the page is ended
  column_ = 1;
  return *this;
}

void Printout::put(std::string_view s) {
  print_bytes(con_, s);
  column_ += static_cast<int>(s.size());
}

}  // namespace framework
