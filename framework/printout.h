// Printed lines: items placed by tab stops, numbers laid out by edit masks, line
// ends and form feeds.
#pragma once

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

// The n-digit mask, the rightmost n characters of DIGIT_MASK.
std::string_view digit_mask(int n);

// The printer line being built. Columns are counted from 1. Every item goes to
// the printer as it is made, so a line left open is continued by the next item.
class Printout {
 public:
  explicit Printout(Console& con) : con_(con) {}

  // Blanks up to column n; a line already past n is ended first.
  Printout& tab(int column);
  Printout& text(std::string_view s);
  Printout& number(float value, std::string_view mask);
  Printout& end_line();              // carriage return and line feed
  Printout& empty_lines(int n = 1);  // n line ends (an open line is ended by the first)
  Printout& form_feed();             // FORM_FEED and a line end, continuing an open line
  // Shorthands: tab then item.
  Printout& at(int column, std::string_view s) { return tab(column).text(s); }
  Printout& at(int column, float value, std::string_view mask) {
    return tab(column).number(value, mask);
  }

  int column() const { return column_; }

 private:
  void put(std::string_view s);
  Console& con_;
  int column_ = 1;  // where the next character goes
};

}  // namespace framework
