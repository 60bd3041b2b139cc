// Printed lines: items placed by tab stops, numbers laid out by edit masks, line
// ends and form feeds.
#pragma once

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
// value; edit_mask takes a shorter way where it can.
std::string edit_mask_shortest(float value, std::string_view mask);

// The n-digit mask, the rightmost n characters of DIGIT_MASK.
std::string_view digit_mask(int n);

// A date kept as six characters MMDDYY, cut into its pairs with the separator
// between them: "031585" gives "03-15-85". A shorter text is padded with blanks.
std::string date_text(std::string_view mmddyy, char separator = '-');

// The printer line being built. Columns are counted from 1. Each item is laid out
// in the printout's own buffer and handed to the printer in one write: a text, a
// number or a row of numbers with the blanks before it, a line end, a form feed
// with its line end. A line left open at a flush (a wait for a key, the start of
// another program) is in the printer as it is and is continued by the next item.
class Printout {
 public:
  explicit Printout(Console& con) : con_(con) {}

  // Blanks up to column n; a line already past n is ended first.
  Printout& tab(int column);
  // Control bytes (below 32, and 127) print as blanks.
  Printout& text(std::string_view s);
  Printout& number(float value, std::string_view mask);
  Printout& end_line() { return empty_lines(1); }  // carriage return and line feed
  Printout& empty_lines(int n = 1);  // n line ends (an open line is ended by the first)
  Printout& form_feed();             // FORM_FEED and a line end, continuing an open line
  // Shorthands: tab then item.
  Printout& at(int column, std::string_view s);
  Printout& at(int column, float value, std::string_view mask);
  // The values at columns first, first + step, ... by one mask, as at() would put
  // them one by one.
  Printout& numbers_at(int first, int step, std::span<const float> values, std::string_view mask);

  int column() const { return column_; }
  Console& console() const { return con_; }

 private:
  // The blanks a tab to column puts before the next item; a line already past
  // the column is ended first.
  std::size_t blanks_to(int column) {
    if (column_ > column) end_line();
    return column_ < column ? static_cast<std::size_t>(column - column_) : 0;
  }
  // The start of the printout's buffer, with room for an item of n bytes.
  char* item(std::size_t n) {
    if (item_.size() < n) item_.resize(n);
    return item_.data();
  }
  // The n bytes made at item(n) go to the printer and continue the line.
  Printout& print(std::size_t n) {
    column_ += static_cast<int>(n);
    if (n > 0) write(n, false);
    return *this;
  }
  // Writes the first n bytes of the buffer, a failure told on row 24; page_ends
  // for the form feed's line.
  void write(std::size_t n, bool page_ends) {
    if (!con_.printer.write(std::string_view(item_.data(), n))) return write_failed();
    con_.printer_failed = false;
    con_.page_open = !page_ends;
  }
  void write_failed();

  Console& con_;
  int column_ = 1;     // where the next character goes
  std::string item_;   // the item being laid out
};

}  // namespace framework
