// The layouts: names and places of the fields in words, and a value laid out in its field.
#include "records/layout.h"

#include <algorithm>
#include <stdexcept>

#include "records/files.h"

namespace records {

namespace {

// Every field is checked once here: the fields of a file cover each byte of its
// record exactly once, in the order of their bytes.
constexpr bool covers_every_byte(File file) {
  // Sized for the longest record, the 515 bytes of DATA02.DAT. A longer one would index past it,
  // which stops the build, so this bound must grow with the table.
  std::array<int, 515> seen{};
  const std::size_t length = layout_of(file).length;
  int first = 0;
  for (const Field& f : fields_of(file)) {
    // Only first bytes must ascend, as a repeated field may leave gaps for a later row:
    // "evaluation" takes 179-181 and 184-186, and "unused_2" fills 182-183.
    if (f.from <= first || f.width < 1 || f.count < 1 || f.step() < f.width) return false;
    for (int i = 0; i < f.count; ++i)
      for (int b = f.place(i).from; b <= f.place(i).last(); ++b) {
        // The count before the increment is tested, so a second claim on a byte fails at once;
        // bytes nobody claims are caught by the last loop.
        if (b < 1 || static_cast<std::size_t>(b) > length || seen[b - 1]++) return false;
      }
    first = f.from;
  }
  for (std::size_t b = 0; b < length; ++b)
    if (seen[b] != 1) return false;
  return true;
}
// The address test holds the table to the order of the File values, since layout_of indexes by
// them.
static_assert([] {
  for (const FileLayout& l : DEPARTMENT_FILES)
    if (!covers_every_byte(l.file) || &layout_of(l.file) != &l) return false;
  return true;
}());

std::span<char> field_span(std::span<char> record, const Field& f, int i) {
  const Place p = f.place(i);
  // The range of i is tested first: offset() of a place before the record would wrap to a huge
  // number.
  if (i < 0 || i >= f.count || p.offset() + static_cast<std::size_t>(p.width) > record.size())
    throw std::out_of_range("a field beyond its record");
  return record.subspan(p.offset(), static_cast<std::size_t>(p.width));
}

}  // namespace

std::string field_name(const Field& f, int i) {
  if (f.count == 1) return std::string(f.name);
  // "value" of EODCTL.DAT starts at 2, so its repetition 0 is "value_2", following the separate
  // field "value_1".
  return std::string(f.name) + "_" + std::to_string(f.first_number + i);
}

std::string bytes_text(const Field& f) {
  // For "team", six times two bytes from 228, this gives "228-239".
  const Place p = f.span();
  if (p.width == 1) return std::to_string(p.from);
  return std::to_string(p.from) + "-" + std::to_string(p.last());
}

Fill stored_fill(const Field& f, std::string_view bytes) {
  const Fill kind = fill_of(f.kind);
  if (kind == Fill::BYTES || bytes.size() < 2) return kind;
  const bool blank_first = bytes.front() == ' ', blank_last = bytes.back() == ' ';
  if (blank_first && !blank_last) return Fill::RIGHT;
  if (blank_last && !blank_first) return Fill::LEFT;
  // The second digit is needed: a lone "0" or "0.50" has a zero that is part of the value, not
  // filling.
  if (bytes[0] == '0' && bytes[1] >= '0' && bytes[1] <= '9') return Fill::RIGHT_ZEROS;
  return kind;
}

void put_field(std::span<char> record, const Field& f, int i, std::string_view text) {
  put_field(record, f, i, text, fill_of(f.kind));
}

void put_field(std::span<char> record, const Field& f, int i, std::string_view text, Fill fill) {
  const std::span<char> out = field_span(record, f, i);
  const std::size_t width = out.size();
  if (fill == Fill::LEFT || fill == Fill::BYTES) {
    const std::size_t n = std::min(width, text.size());
    std::copy_n(text.begin(), n, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), ' ');
    return;
  }
  // Keeps the last bytes, "12345" in three becoming "345", and keeps the subtraction below from
  // wrapping.
  if (text.size() >= width) text = text.substr(text.size() - width);
  const std::size_t pad = width - text.size();
  std::fill_n(out.begin(), pad, fill == Fill::RIGHT_ZEROS ? '0' : ' ');
  std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(pad));
}

void put_number(std::span<char> record, const Field& f, int i, long value) {
  put_number(record, f, i, value, fill_of(f.kind));
}

void put_number(std::span<char> record, const Field& f, int i, long value, Fill fill) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  if (fill != Fill::RIGHT_ZEROS) {
    put_field(record, f, i, value < 0 ? "-" + digits : digits, fill);
    return;
  }
  put_field(record, f, i, digits, fill);
  // Set after the filling, or zeros would precede the sign: -5 in three bytes is laid as "005",
  // then becomes "-05".
  if (value < 0) field_span(record, f, i)[0] = '-';
}

void put_blanks(std::span<char> record, const Field& f, int i) {
  const std::span<char> out = field_span(record, f, i);
  std::fill(out.begin(), out.end(), ' ');
}

void put_single(std::span<char> record, const Field& f, int i, float value) {
  const std::span<char> out = field_span(record, f, i);
  // The copy below writes four bytes whatever the field's width, so a narrower field would spill
  // into its neighbour.
  if (out.size() != 4) throw std::invalid_argument("a single-precision value takes four bytes");
  unsigned char bytes[4];
  float_to_single(value, bytes);
  std::copy(bytes, bytes + 4, out.begin());
}

}  // namespace records
