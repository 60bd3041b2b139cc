// What the individual-record reports (the master/summary sheet RPT12 and the
// special team assignments RPT13) print alike: the dates kept as numbers.
#pragma once

#include <string>

#include "framework/console.h"
#include "framework/printout.h"

namespace individual_records {

// A date kept as the number MMDDYY, written back as six digits with leading zeros
// and cut into its pairs: 10185 gives 01-01-85 (or 01/01/85).
inline std::string number_date(float mmddyy, char separator) {
  char digits[6];
  framework::zero_pad_into(mmddyy, digits);
  return framework::date_text({digits, 6}, separator);
}

}  // namespace individual_records
