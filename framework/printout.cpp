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
  std::string text(8, ' ');
  const std::size_t n = std::min<std::size_t>(mmddyy.size(), 6);
  for (std::size_t i = 0; i < n; ++i) text[i + i / 2] = mmddyy[i];  // pairs at 0, 3 and 6
  text[2] = text[5] = separator;
  return text;
}

std::string_view digit_mask(int n) { return DIGIT_MASK.substr(DIGIT_MASK.size() - n); }

namespace {

// The value in hundredths, when its shortest decimal text has at most two places
// and it is below 100000: 12.5f gives 1250. A decimal of two places is the float
// nearest to it when the float division of its hundredths by 100 gives the value
// (the division of exact whole numbers is rounded correctly); below 100000 no
// other decimal of two places is as near, and one of fewer places is the same
// number with its last zeros left off (its hundredths are then the nearest whole
// number to value x 100).
bool exact_hundredths(float value, std::uint64_t& hundredths) {
  const double v = std::fabs(static_cast<double>(value));
  if (!(v < 100000.0)) return false;
  const auto h = static_cast<std::uint32_t>(v * 100.0 + 0.5);  // v x 100 is exact: 24 bits x 7
  if (static_cast<float>(h) / 100.0f != static_cast<float>(v)) return false;
  hundredths = h;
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

// A mask taken apart: where its point is, whether it groups by three.
struct MaskParts {
  explicit MaskParts(std::string_view m) : mask(m) {
    const std::size_t point = m.find('.');
    has_point = point != std::string_view::npos;
    left_places = has_point ? point : m.size();
    places = has_point ? static_cast<int>(m.size() - point - 1) : 0;
    grouped = m.substr(0, left_places).find(',') != std::string_view::npos;
  }
  std::string_view mask;
  std::size_t left_places = 0;  // places left of the point, commas included
  int places = 0;               // places after the point
  bool has_point = false;
  bool grouped = false;  // "," among the left places
};

// Half away from zero at the last place kept, dropping places (1 or more) of
// magnitude: the first digit left off is 5 or more.
std::uint64_t round_off(std::uint64_t magnitude, int places) {
  const std::uint64_t drop = POWERS[places];
  return (magnitude + drop / 2) / drop;
}

// edit_mask_shortest's layout over the mask.size() blanks at out, without its
// strings: the value's digits as a whole number (of hundredths, without a
// conversion, for most values), rounded and laid out from the right.
// RPT24 on 10,000 members, in-process: 138 -> 73 ms.
void lay_out(float value, const MaskParts& m, char* out) {
  const std::size_t width = m.mask.size();
  const int places = m.places;
  // The magnitude in units of the mask's last place, rounded.
  std::uint64_t magnitude = 0;
  if (value == 0.0f) {
    // Most numbers of a page are 0.
  } else if (exact_hundredths(value, magnitude) && places <= 7) {
    if (places < 2)
      magnitude = round_off(magnitude, 2 - places);
    else
      magnitude *= POWERS[places - 2];
  } else {
    int decimals = 0;
    if (places > 7 || !shortest_decimal(value, magnitude, decimals)) {
      const std::string text = edit_mask_shortest(value, m.mask);
      std::memcpy(out, text.data(), width);
      return;
    }
    if (decimals > places)
      magnitude = round_off(magnitude, decimals - places);
    else
      magnitude *= POWERS[places - decimals];
  }
  const bool negative = value < 0 && magnitude != 0;

  // The places after the point, from the right.
  char* at = out + width;
  for (int i = 0; i < places; ++i) {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (m.has_point) *--at = '.';
  // The whole part, groups and sign included, from the right.
  at = out + m.left_places;
  if (magnitude == 0 && m.has_point && m.left_places < (negative ? 2u : 1u)) {
    // A value below 1 shows its 0 before the point only when a place is free for
    // it; the sign, when there is one, stands alone.
    if (!negative) return;
    if (m.left_places == 1) {
      out[0] = '-';
      return;
    }
  } else {
    int in_group = 0;
    do {
      if (m.grouped && in_group == 3) {
        if (at == out) break;
        *--at = ',';
        in_group = 0;
      }
      if (at == out) break;
      *--at = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
      ++in_group;
    } while (magnitude != 0);
    if (magnitude == 0 && (!negative || at > out)) {
      if (negative) *--at = '-';
      return;
    }
  }
  std::memset(out, '*', width);  // too large for its places
}

}  // namespace

std::string edit_mask(float value, std::string_view mask) {
  std::string out(mask.size(), ' ');
  lay_out(value, MaskParts(mask), out.data());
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

// Texts come from the department's files: a control byte in one would act on the
// printer (a line feed, a form feed, an escape sequence) and is printed as a
// blank. Line ends and form feeds are the printout's own.
char blank_if_control(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 32 || b == 127 ? ' ' : c;  // bytes above 127 are code page letters
}

// A text goes in one pass, its control bytes blanked.
void copy_text(char* to, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) to[i] = blank_if_control(s[i]);
}

}  // namespace

void Printout::write_failed() {
  con_.printer_failed = true;
  show_message(con_, PRINTER_ERROR);
}

Printout& Printout::tab(int column) {
  const std::size_t blanks = blanks_to(column);
  std::memset(item(blanks), ' ', blanks);
  return print(blanks);
}

Printout& Printout::text(std::string_view s) {
  copy_text(item(s.size()), s);
  return print(s.size());
}

Printout& Printout::at(int column, std::string_view s) {
  const std::size_t blanks = blanks_to(column);
  char* p = item(blanks + s.size());
  std::memset(p, ' ', blanks);
  copy_text(p + blanks, s);
  return print(blanks + s.size());
}

Printout& Printout::number(float value, std::string_view mask) {
  char* p = item(mask.size());
  std::memset(p, ' ', mask.size());
  lay_out(value, MaskParts(mask), p);
  return print(mask.size());
}

Printout& Printout::at(int column, float value, std::string_view mask) {
  const std::size_t blanks = blanks_to(column);
  char* p = item(blanks + mask.size());
  std::memset(p, ' ', blanks + mask.size());
  lay_out(value, MaskParts(mask), p + blanks);
  return print(blanks + mask.size());
}

Printout& Printout::numbers_at(int first, int step, std::span<const float> values,
                               std::string_view mask) {
  const std::size_t width = mask.size();
  if (values.empty() || width > static_cast<std::size_t>(step)) {
    for (std::size_t i = 0; i < values.size(); ++i)
      at(first + step * static_cast<int>(i), values[i], mask);
    return *this;
  }
  // Blanks to the first column, then each number after the blanks that lead to it.
  const std::size_t lead = blanks_to(first);
  const auto pitch = static_cast<std::size_t>(step);
  const std::size_t n = lead + (values.size() - 1) * pitch + width;
  char* p = item(n);
  std::memset(p, ' ', n);  // the numbers are laid out over blanks
  const MaskParts parts(mask);
  for (std::size_t i = 0; i < values.size(); ++i) lay_out(values[i], parts, p + lead + i * pitch);
  return print(n);
}

Printout& Printout::empty_lines(int n) {
  if (n <= 0) return *this;
  const auto count = static_cast<std::size_t>(n);
  char* p = item(2 * count);
  for (std::size_t i = 0; i < count; ++i) std::memcpy(p + 2 * i, "\r\n", 2);
  write(2 * count, false);
  column_ = 1;
  return *this;
}

Printout& Printout::form_feed() {
  char* p = item(3);
  p[0] = FORM_FEED;
  std::memcpy(p + 1, "\r\n", 2);
  write(3, true);
  column_ = 1;
  return *this;
}

}  // namespace framework
