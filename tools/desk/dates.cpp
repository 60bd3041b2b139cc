// Calendar dates for the list of what needs doing.
#include "tools/desk/dates.h"

#include <cmath>
#include <cstdio>

#include "framework/console.h"

namespace desk {

std::optional<Date> number_date(float value) {
  if (!(value > 0.0f) || value >= 1e6f || value != std::trunc(value)) return std::nullopt;
  return file_date(framework::zero_pad(value, 6));
}

std::string compact_text(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

}  // namespace desk
