#include "framework/printout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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

namespace {

// The value as a whole number of units of its last decimal place, when its
// shortest decimal text has at most two places and it is below 100000: 12.5f
// gives 125 with 1 place. A decimal of two places is the float nearest to it when
// the float division of its hundredths by 100 gives the value (the division of
// exact whole numbers is rounded correctly); below 100000 no other decimal of two
// places is as near, and one of fewer places is the same number with its last
// zeros left off (its hundredths are then the nearest whole number to value x 100).
bool exact_decimal(float value, std::int64_t& units, int& decimals) {
  const double v = value;
  if (!(std::fabs(v) < 100000.0)) return false;
  const double product = v * 100.0;  // exact: 24 bits times 7
  auto hundredths = static_cast<std::int64_t>(product + (product < 0 ? -0.5 : 0.5));
  if (static_cast<float>(hundredths) / 100.0f != value) return false;
  decimals = 2;
  while (decimals > 0 && hundredths % 10 == 0) {
    hundredths /= 10;
    --decimals;
  }
  units = hundredths;
  return true;
}

constexpr std::uint64_t POWERS[] = {1,
                                    10,
                                    100,
                                    1000,
                                    10000,
                                    100000,
                                    1000000,
                                    10000000,
                                    100000000,
                                    1000000000,
                                    10000000000,
                                    100000000000,
                                    1000000000000,
                                    10000000000000,
                                    100000000000000,
                                    1000000000000000,
                                    10000000000000000,
                                    100000000000000000,
                                    1000000000000000000};

// The value at places decimals, rounded, when its shortest decimal text cannot
// round otherwise: the text lies within half a unit of the value's last binary
// place from it, so when no half-way point of the places is that near, both
// round alike. 0 places to 7, below 100000, where value x 10^places is exact.
bool rounded_at(float value, int places, std::uint64_t& magnitude) {
  const double v = std::fabs(static_cast<double>(value));
  if (!(v < 100000.0) || places > 7) return false;
  const double scaled = v * static_cast<double>(POWERS[places]);
  const auto whole = static_cast<std::uint64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int exponent = static_cast<int>((bits >> 23) & 0xFF);
  // The value of the float's last binary place, 2 to the power (exponent - 150).
  const auto unit_bits = static_cast<std::uint64_t>((exponent == 0 ? 1 : exponent) - 150 + 1023)
                         << 52;
  double unit;
  std::memcpy(&unit, &unit_bits, sizeof unit);
  if (std::fabs(fraction - 0.5) <= unit * static_cast<double>(POWERS[places])) return false;
  magnitude = whole + (fraction > 0.5 ? 1 : 0);
  return true;
}

// Any other value from its shortest decimal text, when that has at most 18
// digits: the digits as a whole number and the places after the point.
bool shortest_decimal(float value, std::uint64_t& magnitude, int& decimals) {
  char text[64];
  auto [end, ec] =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
  if (ec != std::errc()) return false;
  magnitude = 0;
  decimals = 0;
  int digits = 0;
  bool after_point = false;
  for (const char* p = text; p < end; ++p) {
    if (*p == '.') {
      after_point = true;
      continue;
    }
    if (*p < '0' || *p > '9' || ++digits > 18) return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
    if (after_point) ++decimals;
  }
  return true;
}

}  // namespace

PreparedMask::PreparedMask(std::string_view mask) : mask_(mask) {
  std::size_t point = std::string_view::npos;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '.' && point == std::string_view::npos) point = i;
    if (mask[i] == ',' && point == std::string_view::npos) grouped_ = true;
  }
  has_point_ = point != std::string_view::npos;
  left_places_ = has_point_ ? point : mask.size();
  places_ = has_point_ ? static_cast<int>(mask.size() - point - 1) : 0;
}

void PreparedMask::lay_out(float value, char* out) const {
  const std::size_t width = mask_.size();
  if (value == 0.0f) {
    if (zero_.size() != width) zero_ = edit_mask_shortest(0.0f, mask_);
    platform::Printer::copy_small(out, zero_.data(), width);
    return;
  }
  // The value's shortest decimal as a whole number and its places after the point:
  // for a value of up to two places worked out without its text.
  std::int64_t units = 0;
  int decimals = 0;
  std::uint64_t magnitude = 0;
  if (exact_decimal(value, units, decimals)) {
    magnitude = static_cast<std::uint64_t>(units < 0 ? -units : units);
  } else if (rounded_at(value, places_, magnitude)) {
    decimals = places_;
  } else if (places_ > 7 || !shortest_decimal(value, magnitude, decimals)) {
    const std::string text = edit_mask_shortest(value, mask_);
    std::memcpy(out, text.data(), width);
    return;
  }
  if (decimals > places_) {
    // Half away from zero at the last place the mask shows: the first digit left
    // off is 5 or more.
    const std::uint64_t drop = decimals - places_ == 1   ? 10
                               : decimals - places_ == 2 ? 100
                                                         : POWERS[decimals - places_];
    const std::uint64_t rest = magnitude % drop;
    magnitude = magnitude / drop + (rest >= drop / 2 ? 1 : 0);
  } else if (places_ > 7) {
    const std::string text = edit_mask_shortest(value, mask_);
    std::memcpy(out, text.data(), width);
    return;
  } else {
    magnitude *= POWERS[places_ - decimals];
  }
  const bool negative = value < 0 && magnitude != 0;

  // The places after the point, from the right.
  std::size_t at = width;
  for (int i = 0; i < places_; ++i) {
    out[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (has_point_) out[--at] = '.';
  // The whole part as text, groups and sign included, from the right.
  char digits[32];
  std::size_t n = 0;
  int in_group = 0;
  do {
    if (grouped_ && in_group == 3) {
      digits[n++] = ',';
      in_group = 0;
    }
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    ++in_group;
  } while (magnitude != 0);
  if (negative) digits[n++] = '-';
  // A value below 1 shows its 0 before the point only when a place is free for it.
  const bool zero_whole = digits[0] == '0' && (n == 1 || (n == 2 && negative));
  if (n > left_places_ && has_point_ && zero_whole) {
    digits[0] = digits[1];  // the sign, when there is one, stands alone
    --n;
  }
  if (n > left_places_) {
    for (std::size_t i = 0; i < width; ++i) out[i] = '*';
    return;
  }
  for (std::size_t i = 0; i < left_places_ - n; ++i) out[i] = ' ';
  for (std::size_t i = 0; i < n; ++i) out[left_places_ - 1 - i] = digits[i];
}

std::string edit_mask(float value, std::string_view mask) {
  std::string out(mask.size(), ' ');
  PreparedMask(mask).lay_out(value, out.data());
  return out;
}

std::string edit_mask_shortest(float value, std::string_view mask) {
  const std::size_t point = mask.find('.');
  const bool has_point = point != std::string_view::npos;
  const std::size_t left_places = has_point ? point : mask.size();
  const std::size_t places = has_point ? mask.size() - point - 1 : 0;
  const bool grouped = mask.substr(0, left_places).find(',') != std::string_view::npos;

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
  if (whole.size() > left_places && has_point && (whole == "0" || whole == "-0")) whole.pop_back();
  if (whole.size() > left_places) return std::string(mask.size(), '*');

  std::string out(left_places - whole.size(), ' ');
  out += whole;
  if (has_point) out += "." + fraction;
  return out;
}

namespace {

// n blanks at p, eight at a time.
void fill_blanks(char* p, std::size_t n) {
  constexpr std::uint64_t EIGHT_BLANKS = 0x2020202020202020;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) std::memcpy(p + i, &EIGHT_BLANKS, 8);
  for (; i < n; ++i) p[i] = ' ';
}

}  // namespace

namespace {

// Texts come from the department's files: a control byte in one would act on the
// printer (a line feed, a form feed, an escape sequence) and is printed as a
// blank. Line ends and form feeds are the printout's own.
void copy_text(char* to, std::string_view s) {
  platform::Printer::copy_small(to, s.data(), s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(to[i]);
    if (b < 32 || b == 127) to[i] = ' ';
  }
}

}  // namespace

std::size_t Printout::blanks_to(int column) {
  if (column_ > column) end_line();
  return column_ < column ? static_cast<std::size_t>(column - column_) : 0;
}

Printout& Printout::tab(int column) {
  const std::size_t blanks = blanks_to(column);
  print_made(con_, blanks, [&](char* p) { fill_blanks(p, blanks); });
  column_ += static_cast<int>(blanks);
  return *this;
}

Printout& Printout::at(int column, std::string_view s) {
  const std::size_t blanks = blanks_to(column);
  print_made(con_, blanks + s.size(), [&](char* p) {
    fill_blanks(p, blanks);
    copy_text(p + blanks, s);
  });
  column_ += static_cast<int>(blanks + s.size());
  return *this;
}

Printout& Printout::at(int column, float value, std::string_view mask) {
  const std::size_t blanks = blanks_to(column);
  const PreparedMask& m = prepared(mask);
  print_made(con_, blanks + m.width(), [&](char* p) {
    fill_blanks(p, blanks);
    m.lay_out(value, p + blanks);
  });
  column_ += static_cast<int>(blanks + m.width());
  return *this;
}

Printout& Printout::numbers_at(int first, int step, std::span<const float> values,
                               std::string_view mask) {
  const PreparedMask& m = prepared(mask);
  const auto width = static_cast<int>(m.width());
  if (values.empty() || width > step || column_ > first) {
    for (std::size_t i = 0; i < values.size(); ++i)
      at(first + step * static_cast<int>(i), values[i], mask);
    return *this;
  }
  // From the present column: blanks to the first column, then each number and the
  // blanks to the next one.
  const auto lead = static_cast<std::size_t>(first - column_);
  const auto gap = static_cast<std::size_t>(step - width);
  const std::size_t n = lead + values.size() * m.width() + (values.size() - 1) * gap;
  print_made(con_, n, [&](char* p) {
    fill_blanks(p, lead);
    p += lead;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) {
        fill_blanks(p, gap);
        p += gap;
      }
      m.lay_out(values[i], p);
      p += m.width();
    }
  });
  column_ += static_cast<int>(n);
  return *this;
}

Printout& Printout::text(std::string_view s) {
  print_made(con_, s.size(), [&](char* p) { copy_text(p, s); });
  column_ += static_cast<int>(s.size());
  return *this;
}

Printout& Printout::number(float value, std::string_view mask) {
  const PreparedMask& m = prepared(mask);
  print_made(con_, m.width(), [&](char* p) { m.lay_out(value, p); });
  column_ += static_cast<int>(m.width());
  return *this;
}

const PreparedMask& Printout::prepared(std::string_view mask) {
  for (const PreparedMask& m : masks_)
    if (m.is(mask)) return m;
  PreparedMask& m = masks_[next_mask_];
  next_mask_ = (next_mask_ + 1) % masks_.size();
  m = PreparedMask(mask);
  return m;
}

Printout& Printout::end_line() {
  print_bytes(con_, "\r\n");
  column_ = 1;
  return *this;
}

Printout& Printout::empty_lines(int n) {
  if (n <= 0) return *this;
  print_made(con_, 2 * static_cast<std::size_t>(n), [&](char* p) {
    for (int i = 0; i < n; ++i) p[2 * i] = '\r', p[2 * i + 1] = '\n';
  });
  column_ = 1;
  return *this;
}

Printout& Printout::form_feed() {
  print_bytes(con_, "\f\r\n");  // one piece: the printer then knows the page is ended
  column_ = 1;
  return *this;
}

}  // namespace framework
