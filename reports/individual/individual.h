// What the individual-record reports (the master/summary sheet RPT12 and the
// special team assignments RPT13) print alike: the home telephone and the dates
// kept as numbers.
#pragma once

#include <string>

#include "framework/console.h"
#include "framework/printout.h"

namespace individual_records {

// The home telephone as area code, exchange and number with leading zeros joined
// by "-": a telephone kept as blanks is 000-000-0000.
inline std::string telephone(float area_code, float exchange, float number) {
  std::string text = "000-000-0000";
  framework::zero_pad_into(area_code, {text.data(), 3});
  framework::zero_pad_into(exchange, {text.data() + 4, 3});
  framework::zero_pad_into(number, {text.data() + 8, 4});
  return text;
}

// A date kept as the number MMDDYY, written back as six digits with leading zeros
// and cut into its pairs: 10185 gives 01-01-85 (or 01/01/85).
inline std::string number_date(float mmddyy, char separator) {
  char digits[6];
  framework::zero_pad_into(mmddyy, digits);
  return framework::date_text({digits, 6}, separator);
}

}  // namespace individual_records
