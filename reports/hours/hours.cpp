#include "reports/hours/hours.h"

namespace hours {

const framework::Form FORM_D = {
    .fields = 1,
    .texts = {{1, 1, "FORM-D"}, {1, 71, "F1 = MENU"}, {7, 31, "SELECT MONTH  __"}},
};

int enter_month(framework::Console& con) {
  framework::paint_form(con, FORM_D);
  for (;;) {
    con.field_no = 1;
    float current = 1;
    const float month = framework::enter_number(con, 7, 45, 2, 1, 12, current);
    switch (con.exit_code) {
      case framework::EXIT_F1:
        return 0;
      case framework::EXIT_BACK:
        continue;
      case framework::EXIT_NEGATIVE:
        framework::show_at(con, 7, 45, "__");  // no month below 1: the field is empty again
        continue;
      default:
        return static_cast<int>(month);
    }
  }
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

std::string plain_number(float value) {
  return (value < 0 ? "-" : " ") + framework::trim_number(value) + " ";
}

MemberHours member_hours(framework::Console& con, const records::RandomFile& data02,
                         const records::PersonRecord& person, std::size_t p, int slot,
                         const records::RatesRecord* rates,
                         std::span<const records::WorkFile> work_files) {
  MemberHours sums;
  records::ActivityRecord rec;
  const std::size_t group = records::group_start(p);
  const int first = records::value_number(slot, 1);
  for (std::size_t offset : LEVEL_RECORD_OFFSETS) {
    if (records::read_activity(data02, group + offset, rec))
      leave_after_message(con, work_files,
                          "ACTIVITY RECORDS OF ID NO " + framework::trim_number(person.id) +
                              " ARE MISSING - PRESS ANY KEY");
    // The year: every value, its dollars at the rate of its own month.
    for (int k = 1; k <= records::VALUES_PER_RECORD; ++k) {
      const float v = rec.values[k - 1];
      sums.year_hours += v / 10.0f;
      if (rates) sums.year_dollars += value_dollars(rates->rates[(k - 1) / 14], v);
    }
    // The month: the fourteen values of its slot.
    for (int k = first; k < first + 14; ++k) {
      const float v = rec.values[k - 1];
      sums.month_hours += v / 10.0f;
      if (rates) sums.month_dollars += value_dollars(rates->rates[slot - 1], v);
    }
  }
  return sums;
}

void leave_after_message(framework::Console& con, std::span<const records::WorkFile> work_files,
                         std::string_view text) {
  for (records::WorkFile file : work_files) records::delete_work_file(file);
  framework::leave_with_message(con, text);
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
