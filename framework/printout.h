// Printed lines: items placed by tab stops, numbers laid out by edit masks, line
// ends and form feeds.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  std::string_view text() const { return mask_; }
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

// A page that every entry of a run prints alike but for its numbers and its
// field texts (the activity pages of one member each): its bytes as the first
// page of the run printed them, with the places of those numbers and texts. The
// later pages of the run are these bytes with their own values in the places,
// where laying the page out item by item would cost many times its bytes.
class PageImage {
 public:
  // Forgets the page, so that the next one is laid out again: a new run, whose
  // texts (a month's name) may differ.
  void clear() { ready_ = false; }

 private:
  friend class Printout;
  enum class Kind : std::uint8_t { TEXT, LINE_ENDS, NUMBER, ROW, FIELD };
  // An item as the image's page printed it: a later page's item must be the same.
  struct Item {
    Kind kind = Kind::TEXT;
    std::int16_t mask = -1;    // a number's or row's, in masks_
    std::uint16_t step = 0;    // a row's
    std::uint32_t blanks = 0;  // the blanks before it
    // A text's or field's length, a number's width, the count of line ends or of
    // a row's numbers.
    std::uint32_t size = 0;
  };
  // Where a number or field of the page stands.
  struct Place {
    std::size_t offset = 0;  // in bytes_
    std::size_t width = 0;
    int mask = -1;  // in masks_, or -1 for a field
  };
  bool ready_ = false;
  int start_column_ = 1;  // where the page began: a page that begins elsewhere is laid out anew
  std::string bytes_;     // the page with 0 for every number and blanks for every field
  std::vector<Item> items_;
  std::vector<Place> places_;
  std::vector<PreparedMask> masks_;
};

// The printer line being built. Columns are counted from 1. Every item goes to
// the printer as it is made, so a line left open is continued by the next item;
// only the items of a page printed through a PageImage wait for the page's end.
class Printout {
 public:
  explicit Printout(Console& con) : con_(con) {}

  // Blanks up to column n; a line already past n is ended first.
  Printout& tab(int column);
  // Control bytes (below 32, and 127) print as blanks.
  Printout& text(std::string_view s) {
    if (image_item(PageImage::Kind::TEXT, 0, s.size()) && image_holds(0, s)) {
      pass_image_item(s.size());
      return *this;
    }
    return print_text(s);
  }
  Printout& number(float value, std::string_view mask);
  Printout& end_line() { return empty_lines(1); }  // carriage return and line feed
  // n line ends (an open line is ended by the first).
  Printout& empty_lines(int n = 1) {
    if (n <= 0) return *this;
    const auto count = static_cast<std::size_t>(n);
    if (image_item(PageImage::Kind::LINE_ENDS, 0, count)) {
      pass_image_item(2 * count);
      column_ = 1;
      return *this;
    }
    return print_line_ends(count);
  }
  Printout& form_feed();  // FORM_FEED and a line end, continuing an open line
  // Shorthands: tab then item, sent as one piece.
  Printout& at(int column, std::string_view s) {
    if (mode_ == Mode::REPLAYING && column_ <= column) {
      const auto blanks = static_cast<std::size_t>(column - column_);
      if (image_item(PageImage::Kind::TEXT, blanks, s.size()) && image_holds(blanks, s)) {
        pass_image_item(blanks + s.size());
        return *this;
      }
    }
    return print_at(column, s);
  }
  Printout& at(int column, float value, std::string_view mask) {
    if (mode_ == Mode::REPLAYING && column_ <= column) {
      const auto blanks = static_cast<std::size_t>(column - column_);
      const PageImage::Item* item = image_item(PageImage::Kind::NUMBER, blanks, mask.size());
      if (item != nullptr && image_mask_is(*item, mask)) {
        numbers_[next_place_++] = value;
        pass_image_item(blanks + mask.size());
        return *this;
      }
    }
    return print_number_at(column, value, mask);
  }
  // The values at columns first, first + step, ... by one mask, as at() would put
  // them one by one, sent as one piece.
  Printout& numbers_at(int first, int step, std::span<const float> values, std::string_view mask);
  // A text that differs from page to page (a member's name), printed as at().
  Printout& field_at(int column, std::string_view s);

  // The items from begin_page to end_page are a page of image. The first page of
  // a run prints them and keeps them in the image; on a later page that begins at
  // the same column each is checked against the image's (a text's bytes too) and
  // hands over its number or field text, and end_page prints the image with them:
  // the same bytes at the cost of a copy. A page that differs from the image (a
  // text of another run) is printed item by item from where it differs, and the
  // next page lays the image out afresh; a form feed ends the image.
  void begin_page(PageImage& image);
  void end_page();
  // The end of a page cut short (a record missing): what it printed so far goes
  // to the printer, and an image it was laid out into is not kept.
  void cut_page();

  int column() const { return column_; }
  Console& console() const { return con_; }

 private:
  enum class Mode { PRINTING, RECORDING, REPLAYING };

  // The items printed item by item (and, while a page of image is printed, those
  // that differ from it).
  Printout& print_text(std::string_view s);
  Printout& print_line_ends(std::size_t n);
  Printout& print_at(int column, std::string_view s);
  Printout& print_number_at(int column, float value, std::string_view mask);

  // The blanks a tab to column puts before the next item; a line already past
  // the column is ended first.
  std::size_t blanks_to(int column) {
    if (column_ > column) end_line();
    return column_ < column ? static_cast<std::size_t>(column - column_) : 0;
  }
  const PreparedMask& prepared(std::string_view mask);
  // Prints n bytes made by make(p) (which may write SLACK bytes more) and, while a
  // page is laid out into its image, keeps them there too.
  template <typename Make>
  void emit(std::size_t n, Make make);
  // While a page is laid out into its image: the item just printed (emit), with
  // its place or places.
  void keep_item(PageImage::Kind kind, std::size_t blanks, std::size_t size,
                 const PreparedMask* mask = nullptr, std::size_t step = 0);

  // While a page of image is printed: the image's next item when it is of this
  // kind, blanks and size; null when it is not (or no page of image is printed).
  const PageImage::Item* image_item(PageImage::Kind kind, std::size_t blanks,
                                    std::size_t size) const {
    if (mode_ != Mode::REPLAYING || next_item_ == item_count_) return nullptr;
    const PageImage::Item& item = items_[next_item_];
    return item.kind == kind && item.blanks == blanks && item.size == size ? &item : nullptr;
  }
  // Whether the image holds s after blanks at the cursor.
  bool image_holds(std::size_t blanks, std::string_view s) const {
    return same_bytes(image_bytes_ + cursor_ + blanks, s.data(), s.size());
  }
  bool image_mask_is(const PageImage::Item& item, std::string_view mask) const {
    return image_->masks_[static_cast<std::size_t>(item.mask)].is(mask);
  }
  // The item is the image's: the cursor and the column move past its n bytes.
  void pass_image_item(std::size_t n) {
    ++next_item_;
    cursor_ += n;
    column_ += static_cast<int>(n);
  }
  void leave_image();
  void print_image();

  // Whether the n bytes at a and at b are the same: short texts in two words.
  static bool same_bytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8 && n <= 16) return same_words<std::uint64_t>(a, b, n);
    if (n >= 4 && n < 8) return same_words<std::uint32_t>(a, b, n);
    return std::memcmp(a, b, n) == 0;
  }
  template <typename Word>
  static bool same_words(const char* a, const char* b, std::size_t n) {
    Word a0, a1, b0, b1;
    std::memcpy(&a0, a, sizeof a0);
    std::memcpy(&a1, a + n - sizeof a1, sizeof a1);
    std::memcpy(&b0, b, sizeof b0);
    std::memcpy(&b1, b + n - sizeof b1, sizeof b1);
    return a0 == b0 && a1 == b1;
  }

  Console& con_;
  int column_ = 1;  // where the next character goes
  // The masks of the last numbers: a page of the rate reports lays out its
  // numbers by five or six.
  std::array<PreparedMask, 8> masks_;
  std::size_t last_mask_ = 0;  // the one of the last number
  std::size_t next_mask_ = 0;  // the one to take for a new mask

  // The page of image in hand.
  Mode mode_ = Mode::PRINTING;
  PageImage* image_ = nullptr;
  std::size_t item_start_ = 0;  // RECORDING: where the item being made starts in the image
  // REPLAYING: the image's bytes and items, where the next item stands in them,
  // and the place of the next number or field.
  const char* image_bytes_ = nullptr;
  const PageImage::Item* items_ = nullptr;
  std::size_t item_count_ = 0;
  std::size_t cursor_ = 0;
  std::size_t next_item_ = 0;
  std::size_t next_place_ = 0;
  std::vector<float> numbers_;  // REPLAYING: the page's numbers by place (0 at a field)
  struct Field {
    std::size_t offset = 0;          // in the image
    std::size_t from = 0, size = 0;  // in field_bytes_
  };
  std::vector<Field> fields_;  // REPLAYING: the page's fields
  std::string field_bytes_;
};

}  // namespace framework
