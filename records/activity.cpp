// The activity file: a record's four pieces and its 168 values.
#include "records/activity.h"

namespace records {

namespace {

// A value field of three characters; plain digits, the usual case, are read here.
float value_text(const char* p) {
  const int tenths = digit_tenths(p);
  if (tenths >= 0) return static_cast<float>(tenths);
  return number_text(std::string_view(p, 3));
}

}  // namespace

bool read_activity(const RandomFile& data02, std::size_t n, ActivityRecord& rec) {
  std::string_view r = data02.record(n);
  if (r.size() < 511) return true;
  rec.pieces[0].assign(r.substr(0, 133));
  rec.pieces[1].assign(r.substr(133, 132));
  rec.pieces[2].assign(r.substr(265, 132));
  rec.pieces[3].assign(r.substr(397, 114));
  rec.id = number_text(r.substr(0, 5));
  rec.code = number_text(r.substr(5, 2));
  const char* values = r.data() + 7;
  for (int k = 0; k < VALUES_PER_RECORD; ++k) rec.values[k] = value_text(values + 3 * k);
  return data02.faulted();  // cut while it was read: the bytes are not the record
}

int month_slot(int month) { return month <= 6 ? month + 6 : month - 6; }

}  // namespace records
