#include "reports/hours/hours.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "reports/frame/pieces.h"

namespace hours {

int enter_month(framework::Console& con) {
  const framework::Form form_d = frame::month_form();
  framework::paint_form(con, form_d);
  float month = 0;
  const bool entered = framework::run_fields(
      con, form_d, {[&] {
        float current = 1;
        month = framework::enter_number(con, 7, 45, 2, 1, 12, current);
        if (con.exit_code == framework::EXIT_NEGATIVE) {
          framework::show_at(con, 7, 45, "__");  // no month below 1: the field is empty again
          con.field_no = 0;
        }
      }},
      [&] { return con.exit_code != framework::EXIT_F1; });
  return entered ? static_cast<int>(month) : 0;
}

std::string last_day(int slot, float year) {
  switch (slot) {
    case 3:   // September
    case 5:   // November
    case 10:  // April
    case 12:  // June
      return "30";
    case 8:  // February
      return std::trunc(year / 4.0f) * 4.0f == year ? "29" : "28";
    default:
      return "31";
  }
}

std::string month_range(std::string_view month, std::string_view last_day, std::string_view year) {
  std::string m(month), y(year);
  return m + "-01-" + y + " TO " + m + "-" + std::string(last_day) + "-" + y;
}

namespace {

// A value field: its tenths (the number text of a field that is not three
// digits) and its hours.
struct Value {
  float tenths;
  float hours;
};

// A field that is not three digits, read as number text.
Value other_value(const char* field) {
  const float v = records::number_text(std::string_view(field, 3));
  return {v, v / 10.0f};
}

inline Value value_at(const char* field) {
  const int tenths = records::digit_tenths(field);
  if (tenths >= 0) return {static_cast<float>(tenths), records::HOURS_OF_TENTHS[tenths]};
  return other_value(field);
}

// Whether the eight value fields from field on are all "000": most fields of a
// department's file are, and they add nothing.
bool eight_zeros(const char* field) {
  constexpr std::uint64_t ZEROS8 = 0x3030303030303030;  // "00000000"
  std::uint64_t w[3];
  std::memcpy(w, field, sizeof w);
  return w[0] == ZEROS8 && w[1] == ZEROS8 && w[2] == ZEROS8;
}

bool zero_field(const char* field) { return std::memcmp(field, "000", 3) == 0; }

}  // namespace

MemberHours member_hours(framework::Printout& out, const records::RandomFile& data02,
                         const records::PersonRecord& person, std::size_t p, int slot,
                         const records::RatesRecord* rates,
                         std::span<const records::WorkFile> work_files) {
  MemberHours sums;
  const std::size_t group = records::group_start(p);
  const int first = records::value_number(slot, 1);
  // A value of no hours adds 0 hours, and at a finite rate 0 dollars: such values
  // are passed over (a sum of hours or dollars is never -0, so adding 0 leaves it
  // as it is). At a rate that is no finite number every value counts.
  bool zeros_add_nothing = true;
  if (rates)
    for (float rate : rates->rates) zeros_add_nothing = zeros_add_nothing && std::isfinite(rate);
  for (const records::LevelRecord& level : records::LEVEL_RECORDS) {
    // The values are read where DATA02.DAT is mapped; a record cut while they are
    // read is missing as one beyond the end.
    const std::string_view rec = data02.record(group + level.offset);
    const char* values =
        rec.size() >= records::VALUES_END ? rec.data() + records::FIRST_VALUE : nullptr;
    // The year: every value, its dollars at the rate of its own month (k / 14 is
    // the slot of value k + 1); eight fields at a time where they are all "000".
    auto add_to_year = [&](int k) {
      const Value v = value_at(values + 3 * k);
      if (zeros_add_nothing && v.tenths == 0.0f) return;
      sums.year_hours += v.hours;
      if (rates) sums.year_dollars += records::value_dollars(rates->rates[k / 14], v.tenths);
    };
    for (int block = 0; values && block < records::VALUES_PER_RECORD; block += 8) {
      if (zeros_add_nothing && eight_zeros(values + 3 * block)) continue;
      for (int k = block; k < block + 8; ++k)
        if (!zeros_add_nothing || !zero_field(values + 3 * k)) add_to_year(k);
    }
    // The month: the fourteen values of its slot.
    for (int k = first - 1; values && k < first + 13; ++k) {
      if (zeros_add_nothing && zero_field(values + 3 * k)) continue;
      const Value v = value_at(values + 3 * k);
      if (zeros_add_nothing && v.tenths == 0.0f) continue;
      sums.month_hours += v.hours;
      if (rates) sums.month_dollars += records::value_dollars(rates->rates[slot - 1], v.tenths);
    }
    if (values == nullptr || data02.faulted())
      frame::leave_for_menu(
          out.console(), out,
          cut_short("ACTIVITY RECORDS OF ID NO " + framework::trim_number(person.id) +
                        " ARE MISSING - PRESS ANY KEY",
                    work_files));
  }
  return sums;
}

std::string missing_record_message(std::size_t n, std::string_view file) {
  return "RECORD " + std::to_string(n) + " OF " + std::string(file) + " IS MISSING - PRESS ANY KEY";
}

void append_single(std::string& record, float value) {
  unsigned char bytes[4];
  records::float_to_single(value, bytes);
  record.append(reinterpret_cast<const char*>(bytes), 4);
}

float single_at(std::string_view record, std::size_t offset) {
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(record[offset + i]);
  return records::single_to_float(bytes);
}

}  // namespace hours
