// The 4-byte single-precision format of the department's files: every value of
// the format is a float and goes back to the same bytes, and every float the
// format can hold comes back from its bytes unchanged.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/printout.h"
#include "fuzz.h"
#include "records/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  unsigned char bytes[4];
  std::memcpy(bytes, data, 4);

  // The format's bytes as a float, and back.
  const float value = records::single_to_float(bytes);
  fuzz::require(std::isfinite(value), "every value of the format is a finite float");
  unsigned char again[4];
  records::float_to_single(value, again);
  if (bytes[3] == 0) {
    fuzz::require(value == 0.0f, "an exponent byte of 0 is the value 0");
  } else if (bytes[3] > 2) {  // below, the value is a float with fewer places
    fuzz::require(std::memcmp(bytes, again, 4) == 0, "a value of the format keeps its bytes");
  }
  fuzz::require(records::single_to_float(again) == value, "bytes made from a value read as it");

  // The same four bytes as a float of the machine, into the format and back.
  float f;
  std::memcpy(&f, data, 4);
  unsigned char made[4];
  records::float_to_single(f, made);
  const float back = records::single_to_float(made);
  if (std::isnan(f)) {
    fuzz::require(back == 0.0f, "not a number is kept as 0");
  } else if (std::fabs(f) >= std::ldexp(1.0f, 127)) {
    fuzz::require(std::fabs(back) == std::ldexp(1.0f - std::ldexp(1.0f, -24), 127),
                  "a float too large for the format is kept as its largest value");
    fuzz::require(std::signbit(back) == std::signbit(f), "a float too large keeps its sign");
  } else if (std::fabs(f) >= std::ldexp(1.0f, -128)) {
    fuzz::require(back == f, "a float the format can hold comes back unchanged");
  } else {
    fuzz::require(back == 0.0f, "a float too small for the format is 0");
  }

  // Control values are printed through the masks: the width stays whatever the value.
  const std::string laid = framework::edit_mask(value, "###,###.##");
  fuzz::require(laid.size() == 10, "a value of the format laid out keeps the mask's width");
  return 0;
}
