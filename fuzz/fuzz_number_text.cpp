// Number text, as the read routines take it from a field of a record: the value
// must be the one a plain reading of the leading number gives, and the check of a
// field must agree with it. The value is then laid out by the edit masks and the
// number printer, which must keep their widths.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/console.h"
#include "framework/printout.h"
#include "fuzz.h"
#include "platform/scripted.h"
#include "records/files.h"

namespace {

// The leading number read plainly: blanks, a sign, digits with at most one point,
// converted by the C library.
float plain_reading(std::string_view s, bool& readable) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  const bool all_blank = i == s.size();
  std::string number;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) number += s[i++];
  bool point = false;
  int digits = 0;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += s[i];
  }
  bool rest_blank = true;
  for (std::size_t j = i; j < s.size(); ++j) rest_blank = rest_blank && s[j] == ' ';
  readable = all_blank || (digits > 0 && rest_blank);
  if (digits == 0) return 0.0f;
  return std::strtof(number.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64) return 0;  // the widest number field of a record is 7 characters
  const std::string_view field(reinterpret_cast<const char*>(data), size);
  const float value = records::number_text(field);
  bool readable = false;
  const float plain = plain_reading(field, readable);
  fuzz::require(value == plain || (std::isnan(value) && std::isnan(plain)),
                "number_text reads the leading number");
  fuzz::require(records::is_number_text(field) == readable,
                "is_number_text accepts exactly the fields that are a number and blanks");

  for (std::string_view mask : {"####", "####.#", "##,###.#", "###,###.##", "#,###.##"}) {
    const std::string laid = framework::edit_mask(value, mask);
    fuzz::require(laid.size() == mask.size(), "a value laid out by a mask is as wide as the mask");
    platform::ScriptedScreen screen;
    platform::ScriptedKeyboard keys;
    platform::MemoryPrinter printer;
    platform::ScriptedStarter starter;
    framework::Console con{screen, keys, printer, starter};
    framework::Printout(con).at(1, value, mask).end_line();
    framework::flush_printer(con);
    fuzz::require(printer.bytes() == laid + "\r\n",
                  "the printout lays a number out as edit_mask does");
    for (char c : laid)
      fuzz::require(
          c == ' ' || c == '*' || c == '-' || c == '.' || c == ',' || (c >= '0' && c <= '9'),
          "a masked value holds only digits, blanks, stars, a sign, points and commas");
  }
  const std::string padded =
      framework::zero_pad(std::fabs(value) < 1e9f ? std::trunc(value) : 0, 5);
  fuzz::require(padded.size() == 5, "zero_pad keeps its width");
  return 0;
}
