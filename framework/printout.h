// Printed lines: items placed by tab stops, numbers laid out by edit masks, line
// ends and form feeds.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "framework/console.h"

namespace framework {

// Lays out value by an edit mask: "#" digit places, "." the point, "," among the
// places left of the point groups digits by three. A value that does not fit
// fills the whole mask width with "*", so later columns stay in place. Ties round
// away from zero on the value's shortest decimal form (2.35 gives 2.4).
std::string edit_mask(float value, std::string_view mask);
// The same layout worked out from the value's shortest decimal text, for any
// value; edit_mask takes a shorter way for values of up to two decimal places.
std::string edit_mask_shortest(float value, std::string_view mask);

// A mask taken apart once, with the layout of 0 made ahead: a report lays out its
// numbers by a few masks, and most of its numbers are 0.
class PreparedMask {
 public:
  PreparedMask() = default;
  explicit PreparedMask(std::string_view mask);
  // Masks are short: compared in two overlapping words where they can be.
  bool is(std::string_view mask) const {
    const std::size_t n = mask.size();
    if (n != mask_.size()) return false;
    if (n >= 8 && n <= 16) return same_words<std::uint64_t>(mask.data(), n);
    if (n >= 4 && n < 8) return same_words<std::uint32_t>(mask.data(), n);
    return mask == std::string_view(mask_);
  }
  std::size_t width() const { return mask_.size(); }
  // Writes edit_mask(value, mask): width() characters. The layout of 0 is copied.
  void lay_out(float value, char* out) const {
    if (value == 0.0f) {
      platform::Printer::copy_small(out, zero_.data(), zero_.size());
      return;
    }
    lay_out_other(value, out);
  }
  // Lays out each of the values after gap blanks (the first after none) from out
  // on, and returns where the last one ends. Up to 16 bytes past it are written.
  char* lay_out_row(std::span<const float> values, std::size_t gap, char* out) const;

 private:
  template <typename Word>
  bool same_words(const char* text, std::size_t n) const {
    Word a, b, c, d;
    std::memcpy(&a, text, sizeof a);
    std::memcpy(&b, text + n - sizeof b, sizeof b);
    std::memcpy(&c, mask_.data(), sizeof c);
    std::memcpy(&d, mask_.data() + n - sizeof d, sizeof d);
    return a == c && b == d;
  }

  void lay_out_other(float value, char* out) const;

  std::string mask_;
  std::size_t left_places_ = 0;  // places left of the point, commas included
  int places_ = 0;               // places after the point
  bool has_point_ = false;
  bool grouped_ = false;  // "," among the left places
  std::string zero_;      // the layout of 0
  // The layout of 0 and blanks after it, for masks of up to 16 places.
  std::array<char, 16> zero_words_{};
};

// The n-digit mask, the rightmost n characters of DIGIT_MASK.
std::string_view digit_mask(int n);

// A date kept as six characters MMDDYY, cut into its pairs with the separator
// between them: "031585" gives "03-15-85". A shorter text is padded with blanks.
std::string date_text(std::string_view mmddyy, char separator = '-');

// The printer line being built. Columns are counted from 1. Every item goes to
// the printer as it is made, so a line left open is continued by the next item.
class Printout {
 public:
  explicit Printout(Console& con) : con_(con) {}

  // Blanks up to column n; a line already past n is ended first.
  Printout& tab(int column);
  Printout& text(std::string_view s);  // control bytes (below 32, and 127) print as blanks
  Printout& number(float value, std::string_view mask);
  Printout& end_line();              // carriage return and line feed
  Printout& empty_lines(int n = 1);  // n line ends (an open line is ended by the first)
  Printout& form_feed();             // FORM_FEED and a line end, continuing an open line
  // Shorthands: tab then item, sent as one piece.
  Printout& at(int column, std::string_view s);
  Printout& at(int column, float value, std::string_view mask);
  // The values at columns first, first + step, ... by one mask, as at() would put
  // them one by one, sent as one piece.
  Printout& numbers_at(int first, int step, std::span<const float> values, std::string_view mask);

  int column() const { return column_; }
  Console& console() const { return con_; }

 private:
  // The blanks a tab to column puts before the next item; a line already past
  // the column is ended first.
  std::size_t blanks_to(int column);
  const PreparedMask& prepared(std::string_view mask);
  Console& con_;
  int column_ = 1;  // where the next character goes
  // The masks of the last numbers: a page of the rate reports lays out its
  // numbers by five or six.
  std::array<PreparedMask, 8> masks_;
  std::size_t last_mask_ = 0;  // the one of the last number
  std::size_t next_mask_ = 0;  // the one to take for a new mask
};

}  // namespace framework
