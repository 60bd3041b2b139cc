// The parameter record and the rate records.
#include "records/params.h"

namespace records {

namespace {

// Bytes 1..width of a record, blank-filled when the record is shorter.
std::string leading_bytes(std::string_view r, std::size_t width) {
  std::string s(r.substr(0, width));
  s.resize(width, ' ');
  return s;
}

}  // namespace

// True means failure: an empty record leaves rec as it was, but a fault found at the end returns
// true with rec already overwritten, so use rec only on false.
bool read_params(const RandomFile& data00, std::size_t n, ParamsRecord& rec) {
  std::string_view r = data00.record(n);
  if (r.empty()) return true;
  constexpr const Field &CAPTIONS = field(File::PARAMS, "date caption"),
                        &CATEGORIES = field(File::PARAMS, "category"),
                        &EVALUATIONS = field(File::PARAMS, "evaluation");
  // The loops below and the arrays of ParamsRecord have these sizes written in, so a layout with
  // other counts must stop the build.
  static_assert(CAPTIONS.count == 8 && CATEGORIES.count == 28 && EVALUATIONS.count == 2);
  rec.text = leading_bytes(r, static_cast<std::size_t>(EVALUATIONS.span().last()));
  for (int i = 0; i < 8; ++i) rec.captions[i] = field_bytes(rec.text, CAPTIONS, i);
  for (int c = 0; c < 28; ++c) rec.categories[c] = field_bytes(rec.text, CATEGORIES, c);
  rec.mcs1 = field_bytes(rec.text, EVALUATIONS, 0);
  rec.mcs2 = field_bytes(rec.text, EVALUATIONS, 1);
  // Asked after the last copy, so that a fault raised while the bytes were being taken still
  // rejects them.
  return data00.faulted();
}

bool read_rates(const RandomFile& data05, std::size_t n, RatesRecord& rec) {
  std::string_view r = data05.record(n);
  if (r.empty()) return true;
  constexpr const Field &RATES = field(File::RATES, "rate"),
                        &TIME_LOST = field(File::RATES, "time_lost");
  static_assert(RATES.count == 12);
  // Bytes after time_lost are dropped, and a record that ends before it is filled up with blanks.
  rec.text = leading_bytes(r, static_cast<std::size_t>(TIME_LOST.place().last()));
  for (int s = 0; s < 12; ++s) rec.rates[s] = number_text(field_bytes(rec.text, RATES, s));
  rec.time_lost = field_bytes(rec.text, TIME_LOST);
  return data05.faulted();
}

void read_needed_params(framework::Console& con, const RandomFile& data00, ParamsRecord& rec) {
  if (read_params(data00, 1, rec)) leave_for_missing_record(con, data00, 1);
}

void read_needed_rates(framework::Console& con, const RandomFile& data05, std::size_t n,
                       RatesRecord& rec) {
  // True also covers a faulted read, which therefore leaves the report just as a missing record
  // does.
  if (read_rates(data05, n, rec)) leave_for_missing_record(con, data05, n);
}

}  // namespace records
