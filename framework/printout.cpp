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
  zero_ = edit_mask_shortest(0.0f, mask);
  zero_words_.fill(' ');
  std::memcpy(zero_words_.data(), zero_.data(), std::min(zero_.size(), zero_words_.size()));
}

namespace {

// n blanks at p: a few stores for the short runs between items, where a call of
// memset would cost more than the blanks.
void fill_blanks(char* p, std::size_t n) {
  constexpr std::uint64_t EIGHT_BLANKS = 0x2020202020202020;
  constexpr std::uint32_t FOUR_BLANKS = 0x20202020;
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) std::memcpy(p + i, &EIGHT_BLANKS, 8);
    std::memcpy(p + n - 8, &EIGHT_BLANKS, 8);
  } else if (n >= 4) {
    std::memcpy(p, &FOUR_BLANKS, 4);
    std::memcpy(p + n - 4, &FOUR_BLANKS, 4);
  } else if (n > 0) {
    p[0] = p[n / 2] = p[n - 1] = ' ';
  }
}

// The bytes an item of the printout may write past its end (Printout::emit): the
// blanks before it go in whole words of eight.
constexpr std::size_t SLACK = 16;

// At least n blanks at p, where n + SLACK bytes may be written.
void put_blanks(char* p, std::size_t n) {
  constexpr std::uint64_t EIGHT_BLANKS = 0x2020202020202020;
  for (std::size_t i = 0; i < n; i += 8) std::memcpy(p + i, &EIGHT_BLANKS, 8);
}

// Half away from zero at the last place kept, dropping places (1 or more) of
// magnitude: the first digit left off is 5 or more.
std::uint64_t round_off(std::uint64_t magnitude, int places) {
  const std::uint64_t drop = POWERS[places];
  return (magnitude + drop / 2) / drop;
}

}  // namespace

void PreparedMask::lay_out_other(float value, char* out) const {
  const std::size_t width = mask_.size();
  // The magnitude in units of the mask's last place, rounded: for a value of up to
  // two places worked out without its text.
  std::uint64_t magnitude = 0;
  if (exact_hundredths(value, magnitude) && places_ <= 7) {
    if (places_ < 2)
      magnitude = round_off(magnitude, 2 - places_);
    else
      magnitude *= POWERS[places_ - 2];
  } else if (!rounded_at(value, places_, magnitude)) {
    int decimals = 0;
    if (places_ > 7 || !shortest_decimal(value, magnitude, decimals)) {
      const std::string text = edit_mask_shortest(value, mask_);
      std::memcpy(out, text.data(), width);
      return;
    }
    if (decimals > places_)
      magnitude = round_off(magnitude, decimals - places_);
    else
      magnitude *= POWERS[places_ - decimals];
  }
  const bool negative = value < 0 && magnitude != 0;

  // The places after the point, from the right.
  char* at = out + width;
  for (int i = 0; i < places_; ++i) {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (has_point_) *--at = '.';
  // The whole part, groups and sign included, from the right after blanks.
  fill_blanks(out, left_places_);
  at = out + left_places_;
  if (magnitude == 0 && has_point_ && left_places_ < (negative ? 2u : 1u)) {
    // A value below 1 shows its 0 before the point only when a place is free for
    // it; the sign, when there is one, stands alone.
    if (!negative) return;
    if (left_places_ == 1) {
      out[0] = '-';
      return;
    }
  } else {
    int in_group = 0;
    do {
      if (grouped_ && in_group == 3) {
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

char* PreparedMask::lay_out_row(std::span<const float> values, std::size_t gap, char* out) const {
  constexpr std::uint64_t EIGHT_BLANKS = 0x2020202020202020;
  const std::size_t width = mask_.size();
  // Most values are 0: their layout is two words, kept in registers.
  const bool zero_in_words = width <= zero_words_.size();
  std::uint64_t zero_low, zero_high;
  std::memcpy(&zero_low, zero_words_.data(), 8);
  std::memcpy(&zero_high, zero_words_.data() + 8, 8);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) {
      for (std::size_t b = 0; b < gap; b += 8) std::memcpy(out + b, &EIGHT_BLANKS, 8);
      out += gap;
    }
    if (values[i] == 0.0f && zero_in_words) {
      std::memcpy(out, &zero_low, 8);
      std::memcpy(out + 8, &zero_high, 8);
    } else {
      lay_out(values[i], out);
    }
    out += width;
  }
  return out;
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

bool is_control_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 32 || b == 127;
}

// The top bit of a byte of the result is set for each byte of w below 32 or equal
// to 127 (and may be for bytes above such a byte): none is set when w holds no
// control byte.
template <typename Word>
Word control_bits(Word w) {
  constexpr Word ONES = static_cast<Word>(0x0101010101010101), TOPS = ONES * 0x80;
  const Word below_32 = (w - 32 * ONES) & ~w & TOPS;
  const Word x = w ^ (127 * ONES);
  return below_32 | ((x - ONES) & ~x & TOPS);
}

// Copies the word at from to to; the control bits of it are added to found.
template <typename Word>
void copy_word(char* to, const char* from, Word& found) {
  Word w;
  std::memcpy(&w, from, sizeof w);
  found |= control_bits(w);
  std::memcpy(to, &w, sizeof w);
}

// Texts come from the department's files: a control byte in one would act on the
// printer (a line feed, a form feed, an escape sequence) and is printed as a
// blank. Line ends and form feeds are the printout's own. The text is copied and
// looked at in whole words (the last two overlap), as nearly every text has no
// control byte.
void copy_text(char* to, std::string_view s) {
  const char* from = s.data();
  const std::size_t n = s.size();
  bool found = false;
  if (n >= 8) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i + 8 < n; i += 8) copy_word(to + i, from + i, bits);
    copy_word(to + n - 8, from + n - 8, bits);
    found = bits != 0;
  } else if (n >= 4) {
    std::uint32_t bits = 0;
    copy_word(to, from, bits);
    copy_word(to + n - 4, from + n - 4, bits);
    found = bits != 0;
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      to[i] = from[i];
      found = found || is_control_byte(from[i]);
    }
  }
  if (!found) return;
  for (std::size_t i = 0; i < n; ++i)
    if (is_control_byte(to[i])) to[i] = ' ';
}

// blanks blanks and then s at p, where SLACK bytes more may be written.
void put_blanks_and_text(char* p, std::size_t blanks, std::string_view s) {
  put_blanks(p, blanks);
  copy_text(p + blanks, s);
}

}  // namespace

template <typename Make>
void Printout::emit(std::size_t n, Make make) {
  if (n == 0) return;
  if (char* room = con_.printer.reserve(n + SLACK)) {
    make(room);
    if (mode_ == Mode::RECORDING) {
      item_start_ = image_->bytes_.size();
      image_->bytes_.append(room, n);
    }
    con_.printer.commit(room + n);
    con_.printer_failed = false;
    con_.page_open = !ends_page(std::string_view(room, n));
    return;
  }
  std::string bytes(n + SLACK, ' ');
  make(bytes.data());
  bytes.resize(n);
  if (mode_ == Mode::RECORDING) {
    item_start_ = image_->bytes_.size();
    image_->bytes_ += bytes;
  }
  print_bytes_written(con_, bytes);
}

void Printout::keep_item(PageImage::Kind kind, std::size_t blanks, std::size_t size,
                         const PreparedMask* mask, std::size_t step) {
  PageImage& image = *image_;
  int m = -1;
  if (mask != nullptr) {
    std::size_t i = 0;
    while (i < image.masks_.size() && !image.masks_[i].is(mask->text())) ++i;
    if (i == image.masks_.size()) image.masks_.push_back(*mask);
    m = static_cast<int>(i);
  }
  image.items_.push_back({.kind = kind,
                          .mask = static_cast<std::int16_t>(m),
                          .step = static_cast<std::uint16_t>(step),
                          .blanks = static_cast<std::uint32_t>(blanks),
                          .size = static_cast<std::uint32_t>(size)});
  const std::size_t at = item_start_ + blanks;
  if (kind == PageImage::Kind::FIELD) image.places_.push_back({.offset = at, .width = size});
  if (kind == PageImage::Kind::NUMBER)
    image.places_.push_back({.offset = at, .width = size, .mask = m});
  if (kind == PageImage::Kind::ROW)
    for (std::size_t i = 0; i < size; ++i)
      image.places_.push_back({.offset = at + i * step, .width = mask->width(), .mask = m});
}

void Printout::begin_page(PageImage& image) {
  image_ = &image;
  if (!image.ready_ || image.start_column_ != column_) {
    mode_ = Mode::RECORDING;
    image.ready_ = false;
    image.start_column_ = column_;
    image.bytes_.clear();
    image.items_.clear();
    image.places_.clear();
    return;
  }
  mode_ = Mode::REPLAYING;
  image_bytes_ = image.bytes_.data();
  items_ = image.items_.data();
  item_count_ = image.items_.size();
  cursor_ = 0;
  next_item_ = 0;
  next_place_ = 0;
  numbers_.assign(image.places_.size(), 0.0f);
  fields_.clear();
  field_bytes_.clear();
}

void Printout::end_page() {
  if (mode_ == Mode::REPLAYING) {
    // A page shorter than the image is printed as far as it went, and the next
    // page lays the image out afresh.
    if (next_item_ != image_->items_.size()) image_->ready_ = false;
    print_image();
  } else if (mode_ == Mode::RECORDING) {
    // Every number of the image 0 and every field blank: a later page puts in
    // only what differs from them.
    PageImage& image = *image_;
    for (const PageImage::Place& place : image.places_) {
      char* at = image.bytes_.data() + place.offset;
      if (place.mask >= 0)
        image.masks_[static_cast<std::size_t>(place.mask)].lay_out(0.0f, at);
      else
        std::memset(at, ' ', place.width);
    }
    image.ready_ = true;
  }
  mode_ = Mode::PRINTING;
  image_ = nullptr;
}

void Printout::cut_page() {
  if (mode_ == Mode::REPLAYING) print_image();
  if (mode_ == Mode::RECORDING) image_->ready_ = false;
  mode_ = Mode::PRINTING;
  image_ = nullptr;
}

// The image's bytes up to the cursor, with the values of the places before it.
void Printout::print_image() {
  const PageImage& image = *image_;
  const std::size_t end = cursor_;
  mode_ = Mode::PRINTING;
  emit(end, [&](char* p) {
    std::memcpy(p, image.bytes_.data(), end);
    // The image holds 0 for every number: only the others are laid out.
    const float* numbers = numbers_.data();
    const PageImage::Place* places = image.places_.data();
    for (std::size_t k = 0; k < next_place_; ++k) {
      if (numbers[k] == 0.0f) continue;
      const PreparedMask& m = image.masks_[static_cast<std::size_t>(places[k].mask)];
      m.lay_out(numbers[k], p + places[k].offset);
    }
    for (const Field& f : fields_)
      copy_text(p + f.offset, std::string_view(field_bytes_).substr(f.from, f.size));
  });
}

// A page that differs from its image from the cursor on: what it printed so far
// goes to the printer, the rest is printed item by item, and the next page lays
// the image out afresh.
void Printout::leave_image() {
  image_->ready_ = false;
  print_image();
  image_ = nullptr;
}

Printout& Printout::tab(int column) {
  const std::size_t blanks = blanks_to(column);
  if (blanks == 0) return *this;
  if (mode_ == Mode::REPLAYING) {
    if (image_item(PageImage::Kind::TEXT, blanks, 0)) {
      pass_image_item(blanks);
      return *this;
    }
    leave_image();
  }
  emit(blanks, [&](char* p) { put_blanks(p, blanks); });
  if (mode_ == Mode::RECORDING) keep_item(PageImage::Kind::TEXT, blanks, 0);
  column_ += static_cast<int>(blanks);
  return *this;
}

Printout& Printout::print_at(int column, std::string_view s) {
  const std::size_t blanks = blanks_to(column);
  if (blanks + s.size() == 0) return *this;
  if (mode_ == Mode::REPLAYING) {
    if (image_item(PageImage::Kind::TEXT, blanks, s.size()) && image_holds(blanks, s)) {
      pass_image_item(blanks + s.size());
      return *this;
    }
    leave_image();
  }
  emit(blanks + s.size(), [&](char* p) { put_blanks_and_text(p, blanks, s); });
  if (mode_ == Mode::RECORDING) keep_item(PageImage::Kind::TEXT, blanks, s.size());
  column_ += static_cast<int>(blanks + s.size());
  return *this;
}

Printout& Printout::print_text(std::string_view s) {
  if (s.empty()) return *this;
  if (mode_ == Mode::REPLAYING) leave_image();  // text() found it differs from the image
  emit(s.size(), [&](char* p) { copy_text(p, s); });
  if (mode_ == Mode::RECORDING) keep_item(PageImage::Kind::TEXT, 0, s.size());
  column_ += static_cast<int>(s.size());
  return *this;
}

Printout& Printout::field_at(int column, std::string_view s) {
  const std::size_t blanks = blanks_to(column);
  if (mode_ == Mode::REPLAYING) {
    if (image_item(PageImage::Kind::FIELD, blanks, s.size())) {
      fields_.push_back(
          {.offset = cursor_ + blanks, .from = field_bytes_.size(), .size = s.size()});
      field_bytes_.append(s);
      ++next_place_;
      pass_image_item(blanks + s.size());
      return *this;
    }
    leave_image();
  }
  emit(blanks + s.size(), [&](char* p) { put_blanks_and_text(p, blanks, s); });
  if (mode_ == Mode::RECORDING) keep_item(PageImage::Kind::FIELD, blanks, s.size());
  column_ += static_cast<int>(blanks + s.size());
  return *this;
}

Printout& Printout::print_number_at(int column, float value, std::string_view mask) {
  const std::size_t blanks = blanks_to(column);
  if (mode_ == Mode::REPLAYING) {
    const PageImage::Item* item = image_item(PageImage::Kind::NUMBER, blanks, mask.size());
    if (item != nullptr && image_mask_is(*item, mask)) {
      numbers_[next_place_++] = value;
      pass_image_item(blanks + mask.size());
      return *this;
    }
    leave_image();
  }
  const PreparedMask& m = prepared(mask);
  emit(blanks + m.width(), [&](char* p) {
    put_blanks(p, blanks);
    m.lay_out(value, p + blanks);
  });
  if (mode_ == Mode::RECORDING) keep_item(PageImage::Kind::NUMBER, blanks, m.width(), &m);
  column_ += static_cast<int>(blanks + m.width());
  return *this;
}

Printout& Printout::numbers_at(int first, int step, std::span<const float> values,
                               std::string_view mask) {
  const auto width = static_cast<int>(mask.size());
  if (values.empty() || width > step) {
    for (std::size_t i = 0; i < values.size(); ++i)
      at(first + step * static_cast<int>(i), values[i], mask);
    return *this;
  }
  if (column_ > first) end_line();  // as the tab to the first column would
  // From the present column: blanks to the first column, then each number after
  // the blanks that lead to it.
  const auto lead = static_cast<std::size_t>(first - column_);
  const auto gap = static_cast<std::size_t>(step - width);
  const std::size_t n = lead + values.size() * mask.size() + (values.size() - 1) * gap;
  if (mode_ == Mode::REPLAYING) {
    const PageImage::Item* item = image_item(PageImage::Kind::ROW, lead, values.size());
    if (item != nullptr && item->step == step && image_mask_is(*item, mask)) {
      std::copy(values.begin(), values.end(),
                numbers_.begin() + static_cast<std::ptrdiff_t>(next_place_));
      next_place_ += values.size();
      pass_image_item(n);
      return *this;
    }
    leave_image();
  }
  const PreparedMask& m = prepared(mask);
  emit(n, [&](char* p) {
    put_blanks(p, lead);
    m.lay_out_row(values, gap, p + lead);
  });
  if (mode_ == Mode::RECORDING)
    keep_item(PageImage::Kind::ROW, lead, values.size(), &m, static_cast<std::size_t>(step));
  column_ += static_cast<int>(n);
  return *this;
}

Printout& Printout::number(float value, std::string_view mask) {
  if (mode_ == Mode::REPLAYING) {
    const PageImage::Item* item = image_item(PageImage::Kind::NUMBER, 0, mask.size());
    if (item != nullptr && image_mask_is(*item, mask)) {
      numbers_[next_place_++] = value;
      pass_image_item(mask.size());
      return *this;
    }
    leave_image();
  }
  const PreparedMask& m = prepared(mask);
  emit(m.width(), [&](char* p) { m.lay_out(value, p); });
  if (mode_ == Mode::RECORDING) keep_item(PageImage::Kind::NUMBER, 0, m.width(), &m);
  column_ += static_cast<int>(m.width());
  return *this;
}

const PreparedMask& Printout::prepared(std::string_view mask) {
  if (masks_[last_mask_].is(mask)) return masks_[last_mask_];
  for (std::size_t i = 0; i < masks_.size(); ++i) {
    if (masks_[i].is(mask)) {
      last_mask_ = i;
      return masks_[i];
    }
  }
  last_mask_ = next_mask_;
  next_mask_ = (next_mask_ + 1) % masks_.size();
  masks_[last_mask_] = PreparedMask(mask);
  return masks_[last_mask_];
}

Printout& Printout::print_line_ends(std::size_t n) {
  if (mode_ == Mode::REPLAYING) leave_image();  // empty_lines() found they differ from the image
  emit(2 * n, [&](char* p) {
    for (std::size_t i = 0; i < n; ++i) std::memcpy(p + 2 * i, "\r\n", 2);
  });
  if (mode_ == Mode::RECORDING) keep_item(PageImage::Kind::LINE_ENDS, 0, n);
  column_ = 1;
  return *this;
}

Printout& Printout::form_feed() {
  // A page of image holds none: its bytes are the same wherever a page begins.
  if (mode_ == Mode::REPLAYING) leave_image();
  if (mode_ == Mode::RECORDING) cut_page();
  emit(3, [](char* p) {
    std::memcpy(p, "\f\r\n", 3);
  });  // one piece: the printer knows the page ended
  column_ = 1;
  return *this;
}

}  // namespace framework
