// The values of an export back into fields: the comparison with the stored
// bytes, the checks, and the layout of a changed value.
#include "tools/import/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/text/cp437.h"

namespace importer {

using records::Fill;
using records::Kind;

namespace {

// Plain comparison takes any char: a byte above 127, such as a CP437 letter, may be a negative
// char, for which std::isdigit is undefined.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns a view into the argument, so a caller trimming the result of cell_text must first keep
// it in a local string.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Takes off spaces alone, and only at the end: blanks before a text belong to its value.
std::string_view without_trailing_blanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool all_blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// Whether two texts are one number of digits, leading zeros aside.
bool same_digits(std::string_view a, std::string_view b) {
  auto plain = [](std::string_view s) {
    // An empty text is no number, so two empty texts do not count as the same digits.
    return !s.empty() && std::all_of(s.begin(), s.end(), is_digit);
  };
  // The loops below stop at one digit, so "000" and "0" both end as "0", and "036" equals "36".
  // Comparing text rather than numbers leaves no length that could overflow.
  if (!plain(a) || !plain(b)) return false;
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  return a == b;
}

// Whether stored bytes tell how their field lays a value out (stored_fill's
// answer is then theirs, not the kind's).
bool tells(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  // A blank on one side alone shows the side the value stands on: "12  " or "  12". A value that
  // fills the field, or has blanks at both ends, shows nothing.
  const bool blank_first = bytes.front() == ' ', blank_last = bytes.back() == ' ';
  if (blank_first != blank_last) return true;
  // A zero before another digit is padding ("0012"), but the zero of "0.50" is part of the number
  // and tells nothing.
  return !blank_first && bytes[0] == '0' && is_digit(bytes[1]);
}

// Whether stored bytes hold no value of a field of kind k: blanks, or a number
// (a date kept as one) that reads 0.
bool holds_none(Kind k, std::string_view bytes) {
  switch (k) {
    case Kind::TEXT:
    case Kind::YES_NO:
    case Kind::DATE:
      return all_blank(bytes) || (k == Kind::DATE && records::is_number_text(bytes) &&
                                  records::number_text(bytes) == 0);
    case Kind::SINGLE:
    case Kind::UNREAD:
      return false;
    default:
      return records::is_number_text(bytes) && records::number_text(bytes) == 0;
  }
}

// The digits after the point of a decimal's text, or -1 for a text without digits.
int places_of(std::string_view text) {
  // "12.50" gives 2, while "12" and "12." both give 0.
  text = trimmed(text);
  if (text.empty()) return -1;
  const std::size_t point = text.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::string quoted(const Cell& cell) { return shown(cell); }

std::string digits_over(std::size_t digits, int width) {
  return std::to_string(digits) + (digits == 1 ? " digit" : " digits") + ", the field holds " +
         std::to_string(width);
}

}  // namespace

// The put functions write where a field says it stands in a record. This copy stands at position 1
// with a single element, so they can fill a buffer that is only the field's width long, with index
// 0.
records::Field alone(const records::Field& f) {
  records::Field one = f;
  one.from = 1;
  one.count = 1;
  one.stride = 0;
  return one;
}

// The layout to use when no stored value shows another one; department_form starts from it and
// replaces what it can count.
Form kind_form(const records::Field& f) {
  Form form;
  form.fill = records::fill_of(f.kind);
  if (form.fill == Fill::BYTES) form.fill = Fill::LEFT;
  std::string none(static_cast<std::size_t>(f.width), ' ');
  switch (f.kind) {
    case Kind::KEY:
    case Kind::NUMBER:
    case Kind::ZERO_FILLED:
    case Kind::CODE:
    case Kind::TENTHS:
      // For these kinds an absent value is the number 0 in the kind's own fill; the others keep
      // the blanks set above.
      records::put_number(none, alone(f), 0, 0, form.fill);
      break;
    default:
      break;
  }
  form.none = none;
  return form;
}

// Finds the layout by vote: the commonest fill, the commonest bytes for no value, and for decimals
// the commonest number of places. Whatever gets no vote stays as kind_form set it.
Form department_form(const records::RandomFile& file, const records::Field& f) {
  Form form = kind_form(f);
  if (f.kind == Kind::SINGLE || f.kind == Kind::UNREAD) return form;
  std::map<Fill, int> fills;
  std::map<std::string, int> nones;
  std::map<int, int> places;
  constexpr int LOOKED_AT = 4096;  // values enough to tell, and quick on any department
  int looked = 0;
  // Records are numbered from 1. The limit counts values, not records, so a field with 10 elements
  // stops within the 410th record.
  for (std::size_t n = 1; n <= file.count() && looked < LOOKED_AT; ++n) {
    const std::string_view r = file.record(n);
    for (int i = 0; i < f.count && looked < LOOKED_AT; ++i) {
      const std::string_view bytes = records::field_bytes(r, f, i);
      // A value of another length than the field is not looked at and does not use up the limit.
      if (bytes.size() != static_cast<std::size_t>(f.width)) continue;
      ++looked;
      if (holds_none(f.kind, bytes)) {
        // Counted by their exact bytes, so blanks and zeros compete as separate forms. Such values
        // are kept out of the other two counts, where a zero would vote on a fill or on places
        // that real values may not share.
        ++nones[std::string(bytes)];
        continue;
      }
      // A value that tells nothing casts no vote; otherwise numbers that fill their field would
      // outvote those that show the padding.
      if (tells(bytes)) ++fills[records::stored_fill(f, bytes)];
      if (f.kind == Kind::DECIMAL) ++places[places_of(bytes)];
    }
  }
  auto most = [](const auto& counts, auto& into) {
    int best = 0;
    for (const auto& [value, count] : counts)
      if (count > best) best = count, into = value;
  };
  most(fills, form.fill);
  most(nones, form.none);
  most(places, form.decimals);
  // A blank text counts as -1 place and could win the vote; it then means that no places are asked
  // for.
  if (form.decimals < 0) form.decimals = 0;
  return form;
}

// ---- Reading cells ----

std::string cell_text(const Cell& cell) {
  switch (cell.type) {
    case Cell::Type::NUL:
      return {};
    case Cell::Type::INTEGER:
      return std::to_string(cell.integer);
    case Cell::Type::REAL: {
      char buffer[40];
      // Without a precision, to_chars gives the shortest text that reads back as the same double:
      // 36.0 becomes "36" and 0.1 stays "0.1". Comparisons by text rely on this, and the result is
      // well under 40 characters.
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, cell.real).ptr;
      return std::string(buffer, end);
    }
    default:
      return std::string(cell.text);
  }
}

namespace {

// A decimal text: a sign, digits with at most one point (digits on one side of
// it at least); false for anything else.
bool decimal_text(std::string_view s, double& value) {
  s = trimmed(s);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  int digits = 0;
  bool point = false;
  // The characters are checked before from_chars sees them, since it would also take "1e5", "inf"
  // and "nan".
  for (std::size_t j = i; j < s.size(); ++j) {
    if (is_digit(s[j]))
      ++digits;
    else if (s[j] == '.' && !point)
      point = true;
    else
      return false;
  }
  if (digits == 0) return false;
  // from_chars accepts a minus but no plus, so a leading plus is cut. At least one digit was
  // found, so s[0] exists.
  const std::string text(s.substr(s[0] == '+' ? 1 : 0));
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// An empty cell is not a number here. Callers for which empty means 0 or no value must ask
// cell.empty() first.
bool read_number(const Cell& cell, double& value) {
  switch (cell.type) {
    case Cell::Type::INTEGER:
      value = static_cast<double>(cell.integer);
      return true;
    case Cell::Type::REAL:
      value = cell.real;
      return std::isfinite(value);
    case Cell::Type::TEXT:
      return decimal_text(cell.text, value);
    default:
      return false;
  }
}

bool read_whole(const Cell& cell, long long& value) {
  // Taken as it is, without the detour through double, which would round integers above 2^53.
  if (cell.type == Cell::Type::INTEGER) {
    value = cell.integer;
    return true;
  }
  double d = 0;
  // Up to 1e15 a double holds each whole number exactly and the cast below stays in range. A text
  // such as "12.0" passes as 12; "12.5" fails the trunc test.
  if (!read_number(cell, d) || d != std::trunc(d) || std::fabs(d) > 1e15) return false;
  value = static_cast<long long>(d);
  return true;
}

bool same_value(const exporter::Value& v, const Cell& cell) {
  using T = exporter::Value::Type;
  switch (v.type) {
    case T::NUL:
      return cell.empty();
    case T::TEXT:
      if (cell.empty()) return v.text.empty();
      return cell_text(cell) == v.text;
    case T::INTEGER:
    case T::REAL: {
      const double want = v.type == T::INTEGER ? static_cast<double>(v.integer) : v.real;
      double got = 0;
      // An empty cell and a stored zero are the same for numbers, since an absent number may be
      // stored as 0.
      if (cell.empty()) return want == 0;
      if (!read_number(cell, got)) return false;
      if (got == want) return true;
      // Two decimals that are one single-precision value are one value of the files.
      const float f = static_cast<float>(want);
      // A stored 0.1 widens to 0.10000000149..., which differs from a cell's 0.1 as a double but
      // not as a float. isnormal keeps zero out of this rule: otherwise 1e-50, which narrows to 0,
      // would pass for a stored 0.
      return std::isnormal(f) && static_cast<float>(got) == f;
    }
  }
  return false;
}

// ---- Dates ----

std::string mmddyy(const records::Date& d) {
  char six[16];
  // The remainders keep each part to two digits, so March 5, 2024 gives "030524".
  std::snprintf(six, sizeof six, "%02d%02d%02d", d.month % 100, d.day % 100, d.year % 100);
  return six;
}

namespace {

// The numbers of a date's parts split at sep: false unless there are three of
// digits alone.
bool three_parts(std::string_view s, char sep, int part[3], std::size_t length[3]) {
  for (int k = 0; k < 3; ++k) {
    // The last part takes all that is left, so a further separator lands in it and fails the digit
    // test.
    const std::size_t end = k < 2 ? s.find(sep) : s.size();
    // At most four digits per part keeps the sum in an int; an empty part, as in "3//24", is
    // refused too.
    if (end == std::string_view::npos || end == 0 || end > 4) return false;
    part[k] = 0;
    for (std::size_t i = 0; i < end; ++i) {
      if (!is_digit(s[i])) return false;
      part[k] = part[k] * 10 + (s[i] - '0');
    }
    // The lengths let read_date tell "24" from "2024" and a year-first date from others.
    length[k] = end;
    s.remove_prefix(k < 2 ? end + 1 : end);
  }
  return true;
}

constexpr const char* DATE_FORMS = " is not a date (MMDDYY, YYYY-MM-DD or M/D/YYYY)";

}  // namespace

// Sets date only when it returns DATE and why only when it returns BAD; a cell of nothing but
// blanks counts as NONE.
DateCell read_date(const Cell& cell, records::Date& date, std::string& why) {
  if (cell.empty()) return DateCell::NONE;
  const std::string text = cell_text(cell);
  const std::string_view s = trimmed(text);
  if (s.empty()) return DateCell::NONE;
  int year = 0, month = 0, day = 0;
  int part[3];
  std::size_t length[3];
  if (std::all_of(s.begin(), s.end(), is_digit)) {
    if (s.size() > 6) {
      why = quoted(cell) + DATE_FORMS;
      return DateCell::BAD;
    }
    // A date saved as a number has lost its leading zero: "30524" becomes "030524", March 5 of
    // year 24. A lone "0" becomes "000000", which is no date.
    const std::string six = std::string(6 - s.size(), '0') + std::string(s);
    if (six == "000000") return DateCell::NONE;
    month = std::stoi(six.substr(0, 2));
    day = std::stoi(six.substr(2, 2));
    year = records::full_year(std::stoi(six.substr(4, 2)));
  } else if (three_parts(s, '-', part, length) && length[0] == 4 && length[1] <= 2 &&
             length[2] <= 2) {
    year = part[0], month = part[1], day = part[2];
  } else if (three_parts(s, '/', part, length) && length[0] <= 2 && length[1] <= 2 &&
             (length[2] == 4 || length[2] == 2)) {
    month = part[0], day = part[1];
    year = length[2] == 4 ? part[2] : records::full_year(part[2]);
  } else {
    why = quoted(cell) + DATE_FORMS;
    return DateCell::BAD;
  }
  const std::optional<records::Date> d = records::calendar_date(year, month, day);
  if (!d) {
    why = quoted(cell) + DATE_FORMS;
    return DateCell::BAD;
  }
  // A year must survive being cut to two digits: 1925 would be kept as 25 and read back as 2025,
  // so it is refused rather than moved by a century.
  if (records::full_year(year % 100) != year) {
    why = quoted(cell) + ": the files keep the year in two digits, 1930 to 2029";
    return DateCell::BAD;
  }
  date = *d;
  return DateCell::DATE;
}

std::string date_bytes(const records::Field& f, const std::optional<records::Date>& date,
                       const Form& form) {
  if (!date) return form.none;
  std::string bytes(static_cast<std::size_t>(f.width), ' ');
  // The six digits go to the left whatever fill the form names; a date takes only the bytes for no
  // value from the form.
  records::put_field(bytes, alone(f), 0, mmddyy(*date), Fill::LEFT);
  return bytes;
}

namespace {

// Whether a date cell says the stored date of f.
bool same_date(const records::Field& f, std::string_view stored, const Cell& cell) {
  // Checked before any parsing, so stored bytes that are no date still match a cell that repeats
  // them as text.
  if (cell.type == Cell::Type::TEXT && cell.text == text::cp437_to_utf8(stored)) return true;
  records::Date d;
  std::string why;
  switch (read_date(cell, d, why)) {
    case DateCell::NONE:
      return holds_none(f.kind, stored);
    case DateCell::BAD:
      return false;
    case DateCell::DATE:
      break;
  }
  if (f.kind == Kind::DATE) return records::file_date(stored) == d;
  // The date is kept as a number, so it is compared as one: a stored "30524" equals "030524".
  return records::is_number_text(stored) &&
         records::number_text(stored) == records::number_text(mmddyy(d));
}

}  // namespace

// The cell may repeat the ISO text or give the date in another accepted form: "3/5/2024" is
// formatted to "2024-03-05" before the comparison.
bool same_iso(const records::Field& f, std::string_view stored, const Cell& cell) {
  const exporter::Value iso = exporter::iso_value(f, stored);
  if (iso.type == exporter::Value::Type::NUL) return cell.empty();
  if (cell.type == Cell::Type::TEXT && cell.text == iso.text) return true;
  records::Date d;
  std::string why;
  if (read_date(cell, d, why) != DateCell::DATE) return false;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year % 10000, d.month % 100, d.day % 100);
  return iso.text == text;
}

// Serves twice: to tell whether a cell changes the stored value, and in new_bytes to read back
// what was just laid out. A change to what counts as equal here also changes which new values are
// accepted.
bool same_as_stored(const records::Field& f, std::string_view stored, const Cell& cell) {
  switch (f.kind) {
    case Kind::DATE:
    case Kind::NUMBER_DATE:
      return same_date(f, stored, cell);
    case Kind::CODE: {
      const exporter::Value v = exporter::field_value(f, stored);
      if (same_value(v, cell)) return true;
      // A code whose leading zeros a spreadsheet program took away.
      const std::string text = cell_text(cell);
      const std::string_view digits = trimmed(text);
      // Nine digits fit a 32-bit long, so stol cannot throw. An empty text passes all_of as well
      // and counts as 0 below.
      if (!std::all_of(digits.begin(), digits.end(), is_digit) || digits.size() > 9) return false;
      const float number =
          digits.empty() ? 0.0f : static_cast<float>(std::stol(std::string(digits)));
      return records::is_number_text(stored) && records::number_text(stored) == number;
    }
    case Kind::YES_NO: {
      const exporter::Value v = exporter::field_value(f, stored);
      const std::string text = cell_text(cell);
      const std::string_view given = trimmed(text);
      // The sizes must be compared first, because std::equal reads as many characters from v.text
      // as given has. Only the case of ASCII letters is ignored.
      return given.size() == v.text.size() &&
             std::equal(given.begin(), given.end(), v.text.begin(), [](char a, char b) {
               return (a >= 'a' && a <= 'z' ? a - 32 : a) == (b >= 'a' && b <= 'z' ? b - 32 : b);
             });
    }
    case Kind::TEXT:
    case Kind::KEY: {
      const exporter::Value v = exporter::field_value(f, stored);
      if (cell.empty()) return v.text.empty();
      const std::string text = cell_text(cell);
      // Leading blanks still count in this comparison; only the digit comparison after it drops
      // them.
      if (without_trailing_blanks(text) == v.text) return true;
      // A text of digits whose leading zeros or blanks a spreadsheet program took
      // away ("036" saved as 36).
      return same_digits(trimmed(text), trimmed(v.text));
    }
    default:
      return same_value(exporter::field_value(f, stored), cell);
  }
}

// ---- The bytes of a changed value ----

namespace {

// The old bytes of the very value being replaced come first, so a value laid out unlike its
// neighbours keeps its own layout; the department's form decides where they tell nothing.
Fill fill_for(std::string_view stored, const Form& form, const records::Field& f) {
  return tells(stored) ? records::stored_fill(f, stored) : form.fill;
}

bool text_bytes(const records::Field& f, const Cell& cell, Fill fill, std::string& bytes,
                std::string& why) {
  std::string cp437;
  if (!text::utf8_to_cp437(cell_text(cell), cp437, why)) {
    why = quoted(cell) + ": " + why;
    return false;
  }
  // Cut before the length test, so trailing spaces alone do not make a text too long. The length
  // is that of the CP437 text, where "é" is one byte and not the two of UTF-8.
  const std::string_view text = without_trailing_blanks(cp437);
  if (text.size() > static_cast<std::size_t>(f.width)) {
    why = std::to_string(text.size()) + " characters, the field holds " + std::to_string(f.width);
    return false;
  }
  // Digits where the department's values are digits after zeros ("036") take
  // the zeros too.
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
  // Zeros go before digits only: in a field filled with zeros, "A12" stands to the right after
  // blanks.
  records::put_field(bytes, alone(f), 0, text,
                     fill == Fill::RIGHT_ZEROS && digits ? Fill::RIGHT_ZEROS
                     : fill == Fill::LEFT                ? Fill::LEFT
                                                         : Fill::RIGHT);
  return true;
}

// What a field's bounds say, for the message of a number beyond them.
std::string bounds_text(const records::Field& f) {
  if (f.name == "team") return "team numbers are 0 to 15";
  if (f.name == "id") return "an ID is 1 to 99999";
  return "the field holds " + std::to_string(f.least) + " to " + std::to_string(f.most);
}

bool whole_bytes(const records::Field& f, const Cell& cell, const Form& form, Fill fill,
                 std::string& bytes, std::string& why) {
  if (cell.empty()) {
    // Where the lowest value is above 0, as for an ID, there is no way to leave the field without
    // a value.
    if (f.least > 0) {
      why = "empty; " + bounds_text(f);
      return false;
    }
    bytes = form.none;
    return true;
  }
  long long value = 0;
  if (!read_whole(cell, value)) {
    double d = 0;
    why = quoted(cell) + (read_number(cell, d) ? " is not a whole number" : " is not a number");
    return false;
  }
  // Bounds count only when most is above least; a field with both equal has none to check, and
  // only the sign and width tests below apply.
  if (f.most > f.least && (value < f.least || value > f.most)) {
    why = quoted(cell) + ": " + bounds_text(f);
    return false;
  }
  if (value < 0 && !records::takes_sign(f.kind)) {
    why = quoted(cell) + ": the field holds no sign";
    return false;
  }
  // The sign takes a place of its own: -12 needs a width of 3.
  const std::size_t digits = std::to_string(value < 0 ? -value : value).size() + (value < 0);
  if (digits > static_cast<std::size_t>(f.width)) {
    why = quoted(cell) + ": " + digits_over(digits, f.width);
    return false;
  }
  records::put_number(bytes, alone(f), 0, static_cast<long>(value), fill);
  return true;
}

bool code_bytes(const records::Field& f, const Cell& cell, const Form& form, Fill fill,
                std::string& bytes, std::string& why) {
  const std::string text = cell_text(cell);
  std::string_view digits = trimmed(text);
  if (digits.empty()) {
    bytes = form.none;
    return true;
  }
  if (!std::all_of(digits.begin(), digits.end(), is_digit)) {
    why = quoted(cell) + " is not a number of digits";
    return false;
  }
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // Measured without the leading zeros, which the fill puts back if the field has them: "0036"
  // fits a width of 3.
  if (digits.size() > static_cast<std::size_t>(f.width)) {
    why = quoted(cell) + ": " + digits_over(digits.size(), f.width);
    return false;
  }
  records::put_field(bytes, alone(f), 0, digits, fill);
  return true;
}

bool decimal_bytes(const records::Field& f, const Cell& cell, const Form& form, Fill fill,
                   std::string& bytes, std::string& why) {
  if (cell.empty()) {
    bytes = form.none;
    return true;
  }
  double value = 0;
  if (!read_number(cell, value)) {
    why = quoted(cell) + " is not a number";
    return false;
  }
  // The shortest decimal of the single-precision value the field will hold,
  // with the places after the point the department's values have.
  const float single = static_cast<float>(value);
  if (!std::isfinite(single)) {
    why = quoted(cell) + " is not a number the field can hold";
    return false;
  }
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, single).ptr;
  std::string text(buffer, end);
  // to_chars turns to an exponent where that is shorter, as "1e+05" for 100000, so the number is
  // written again in full with at least two places, "100000.00". A value too small for those
  // places becomes "0.00", which new_bytes then refuses because it does not read back.
  if (text.find('e') != std::string::npos) {
    std::snprintf(buffer, sizeof buffer, "%.*f", std::max(form.decimals, 2),
                  static_cast<double>(single));
    text = buffer;
  }
  const std::size_t point = text.find('.');
  const int places = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  // Places are added but not taken away: with 2 asked for, "12.5" becomes "12.50" and "12" becomes
  // "12.00", while "12.125" stays.
  if (places < form.decimals)
    text += std::string(point == std::string::npos ? "." : "") +
            std::string(static_cast<std::size_t>(form.decimals - places), '0');
  if (text.size() > static_cast<std::size_t>(f.width)) {
    why = quoted(cell) + ": " + std::to_string(text.size()) + " characters, the field holds " +
          std::to_string(f.width);
    return false;
  }
  // A decimal is padded with blanks only, even if the fill found is zeros.
  records::put_field(bytes, alone(f), 0, text, fill == Fill::LEFT ? Fill::LEFT : Fill::RIGHT);
  return true;
}

bool hours_bytes(const records::Field& f, const Cell& cell, const Form& form, Fill fill,
                 std::string& bytes, std::string& why) {
  if (cell.empty()) {
    bytes = form.none;
    return true;
  }
  double hours = 0;
  if (!read_number(cell, hours)) {
    why = quoted(cell) + " is not a number of hours";
    return false;
  }
  // The field keeps tenths as a whole number, 7.5 hours as 75, and f.most is in tenths too.
  const double tenths = std::round(hours * 10);
  if (hours < 0 || tenths > f.most) {
    why = quoted(cell) + ": hours are 0.0 to 99.9";
    return false;
  }
  // The tolerance lets through what binary rounding adds to a true tenth; 7.25 gives 72.5, half a
  // tenth from 73, and is refused.
  if (std::fabs(hours * 10 - tenths) > 1e-6) {
    why = quoted(cell) + ": hours are kept to a tenth";
    return false;
  }
  records::put_number(bytes, alone(f), 0, static_cast<long>(tenths), fill);
  return true;
}

bool single_bytes(const records::Field& f, const Cell& cell, std::string& bytes, std::string& why) {
  double value = 0;
  if (cell.empty())
    value = 0;
  else if (!read_number(cell, value)) {
    why = quoted(cell) + " is not a number";
    return false;
  }
  if (std::fabs(value) > 1.7e38) {
    why = quoted(cell) + ": the field holds a value of at most 1.7E+38";
    return false;
  }
  records::put_single(bytes, alone(f), 0, static_cast<float>(value));
  return true;
}

}  // namespace

namespace {

bool laid_out(const records::Field& f, const Cell& cell, const Form& form, std::string_view stored,
              std::string& bytes, std::string& why);

}  // namespace

// The bytes are for use only when this returns true: a refused value can leave a layout behind in
// them.
bool new_bytes(const records::Field& f, const Cell& cell, const Form& form, std::string_view stored,
               std::string& bytes, std::string& why) {
  if (!laid_out(f, cell, form, stored, bytes, why)) return false;
  // What is written reads back as the value given (a text may stand after
  // blanks, as the department's others do): else the field cannot hold it.
  if (f.kind != Kind::TEXT && !same_as_stored(f, bytes, cell)) {
    why = quoted(cell) + " is no value the field can hold as it is given";
    return false;
  }
  return true;
}

namespace {

bool laid_out(const records::Field& f, const Cell& cell, const Form& form, std::string_view stored,
              std::string& bytes, std::string& why) {
  // The helpers write into this buffer at the field's full width, and blanks are already the
  // answer for an empty yes-or-no cell.
  bytes.assign(static_cast<std::size_t>(f.width), ' ');
  const Fill fill = fill_for(stored, form, f);
  switch (f.kind) {
    case Kind::TEXT:
      return text_bytes(f, cell, fill, bytes, why);
    case Kind::YES_NO: {
      const std::string text = cell_text(cell);
      const std::string_view yn = trimmed(text);
      if (yn.empty()) return true;  // blank, as a value never entered
      if (yn != "Y" && yn != "N" && yn != "y" && yn != "n") {
        why = quoted(cell) + " is not Y or N";
        return false;
      }
      bytes.assign(1, yn == "y" || yn == "Y" ? 'Y' : 'N');
      // The letter stands first and blanks fill the rest of the width.
      bytes.resize(static_cast<std::size_t>(f.width), ' ');
      return true;
    }
    case Kind::KEY:
    case Kind::NUMBER:
    case Kind::ZERO_FILLED:
      return whole_bytes(f, cell, form, fill, bytes, why);
    case Kind::CODE:
      return code_bytes(f, cell, form, fill, bytes, why);
    case Kind::DATE:
    case Kind::NUMBER_DATE: {
      records::Date d;
      switch (read_date(cell, d, why)) {
        case DateCell::BAD:
          return false;
        case DateCell::NONE:
          bytes = date_bytes(f, std::nullopt, form);
          return true;
        case DateCell::DATE:
          bytes = date_bytes(f, d, form);
          return true;
      }
      return false;
    }
    case Kind::DECIMAL:
      return decimal_bytes(f, cell, form, fill, bytes, why);
    case Kind::TENTHS:
      return hours_bytes(f, cell, form, fill, bytes, why);
    case Kind::SINGLE:
      return single_bytes(f, cell, bytes, why);
    case Kind::UNREAD:
      break;
  }
  // Of the kinds listed, only UNREAD gets here, so such a field takes no new value, not even an
  // empty one.
  why = "no value of the files goes there";
  return false;
}

}  // namespace

}  // namespace importer
