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
  return framework::zero_pad(area_code, 3) + "-" + framework::zero_pad(exchange, 3) + "-" +
         framework::zero_pad(number, 4);
}

// A date kept as the number MMDDYY, written back as six digits with leading zeros
// and cut into its pairs: 10185 gives 01-01-85 (or 01/01/85).
inline std::string number_date(float mmddyy, char separator) {
  return framework::date_text(framework::zero_pad(mmddyy, 6), separator);
}

}  // namespace individual_records
