// The parameter record and the rate records.
#include "records/params.h"

namespace records {

namespace {

// Bytes 1..width of a record, blank-filled when the record is shorter.
std::string leading_bytes(std::string_view r, std::size_t width) {
  std::string s(r.substr(0, width));
  // Padding keeps the fixed offsets of the callers in range: substr throws when it starts past the
  // end of a short text.
  s.resize(width, ' ');
  return s;
}

}  // namespace

// True means failure: either there is no record n and rec is unchanged, or the file faulted and
// rec is already filled.
bool read_params(const RandomFile& data00, std::size_t n, ParamsRecord& rec) {
  std::string_view r = data00.record(n);
  if (r.empty()) return true;
  rec.text = leading_bytes(r, 186);
  for (int i = 0; i < 8; ++i) rec.captions[i] = rec.text.substr(8 * i, 8);
  for (int c = 0; c < 28; ++c) rec.categories[c] = rec.text.substr(64 + 4 * c, 4);
  rec.mcs1 = rec.text.substr(178, 3);
  rec.mcs2 = rec.text.substr(183, 3);
  // Asked only after the copying, so that a fault during it is noticed too.
  return data00.faulted();
}

bool read_rates(const RandomFile& data05, std::size_t n, RatesRecord& rec) {
  std::string_view r = data05.record(n);
  if (r.empty()) return true;
  rec.text = leading_bytes(r, 194);
  // Slot 1 (s = 0) is bytes 6-12 and slot 12 (s = 11) starts at offset 82, bytes 83-89.
  for (int s = 0; s < 12; ++s)
    rec.rates[s] = number_text(std::string_view(rec.text).substr(5 + 7 * s, 7));
  rec.time_lost = rec.text.substr(173, 21);
  return data05.faulted();
}

void read_needed_params(framework::Console& con, const RandomFile& data00, ParamsRecord& rec) {
  if (read_params(data00, 1, rec)) leave_for_missing_record(con, data00, 1);
}

// A fault during the read leaves the same way as a missing record.
void read_needed_rates(framework::Console& con, const RandomFile& data05, std::size_t n,
                       RatesRecord& rec) {
  if (read_rates(data05, n, rec)) leave_for_missing_record(con, data05, n);
}

}  // namespace records
