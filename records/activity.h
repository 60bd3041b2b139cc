// The activity file DATA02.DAT: twelve records a member, hours times ten for three
// levels, 28 categories and the twelve months of the record year (July to June).
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "records/files.h"
#include "records/layout.h"

namespace records {

inline constexpr std::size_t ACTIVITY_LENGTH = layout_of(File::ACTIVITY).length;
inline constexpr int VALUES_PER_RECORD = field(File::ACTIVITY, "hours").count;
// Where value 1 of a record stands; value k is 3(k - 1) bytes after it.
inline constexpr std::size_t FIRST_VALUE = place(File::ACTIVITY, "hours").offset();
static_assert(place(File::ACTIVITY, "hours").width == 3);
// The bytes a record holds up to its last value.
inline constexpr std::size_t VALUES_END = field(File::ACTIVITY, "hours").span().last();

// The ID number a record carries (the by-level reports read it from the first
// record of a group).
inline float activity_id(std::string_view rec) {
  return number_text(field_bytes(rec, field(File::ACTIVITY, "id")));
}

// Hours of tenths 0..999: HOURS_OF_TENTHS[v] is v / 10 in single precision.
inline constexpr std::array<float, 1000> HOURS_OF_TENTHS = [] {
  std::array<float, 1000> hours{};
  for (int v = 0; v < 1000; ++v) hours[v] = static_cast<float>(v) / 10.0f;
  return hours;
}();

// The tenths of a three-character value field of three digits, 0..999, or -1 for
// any other field (whose tenths are then its number text).
inline int digit_tenths(const char* field) {
  const unsigned d0 = static_cast<unsigned char>(field[0]) - '0';
  const unsigned d1 = static_cast<unsigned char>(field[1]) - '0';
  const unsigned d2 = static_cast<unsigned char>(field[2]) - '0';
  if (d0 < 10 && d1 < 10 && d2 < 10) return static_cast<int>(100 * d0 + 10 * d1 + d2);
  return -1;
}

// Hours of a three-character value field (value k of a record at FIRST_VALUE +
// 3(k - 1)): the number text of the stored tenths, divided by 10.
inline float value_hours(const char* field) {
  const int tenths = digit_tenths(field);
  if (tenths >= 0) return HOURS_OF_TENTHS[tenths];
  return number_text(std::string_view(field, 3)) / 10.0f;
}

// The month slot of calendar month m: July is 1, June is 12.
int month_slot(int month);

// The hours of a record's values, value k at hours[k - 1].
using RecordHours = std::array<float, VALUES_PER_RECORD>;

// The hours of the values of month slots first_slot to last_slot of the bytes of a
// DATA02.DAT record (rec holds at least its 511 bytes), as value_hours takes each;
// the places of the other slots are left as they were. The annual reports read
// every value of 120000 records, so a whole year is read four values at a time
// where the processor can (all_hours_ssse3).
void slot_hours(std::string_view rec, int first_slot, int last_slot, RecordHours& hours);
// The same, value by value with value_hours: the plain twin of the fast path.
void slot_hours_plain(std::string_view rec, int first_slot, int last_slot, RecordHours& hours);
#if defined(__x86_64__) || defined(__i386__)
// All 168 values of a whole record (its 515 bytes) with SSSE3: false, and hours
// unusable, when the processor has no SSSE3 or a value field holds anything but
// three digits.
bool all_hours_ssse3(std::string_view rec, RecordHours& hours);
#endif

// Asks the processor to fetch what the walk over the groups will read next: the
// first record of the group from record group on and the month slots first_slot
// to last_slot of the six records of its levels. A hint only: it reads nothing.
void read_ahead_group(const RandomFile& data02, std::size_t group, int first_slot, int last_slot);
// The plain twin: no read ahead, each group read as the walk comes to it.
void read_ahead_group_plain(const RandomFile& data02, std::size_t group, int first_slot,
                            int last_slot);

// Value k (1..168) of slot s and category position j (1..14).
inline int value_number(int slot, int position) { return 14 * (slot - 1) + position; }

// An amount rounded half up to the cent: the whole part of (hours x rate x 100 +
// 0.5), divided by 100.
inline float amount_in_cents(float hours, float rate) {
  return std::floor(hours * rate * 100.0f + 0.5f) / 100.0f;
}

// The dollars of one stored value (tenths of hours) at an hourly rate, rounded
// half up to the cent: the whole part of (rate x tenths x 100 / 10 + 0.5), / 100.
inline float value_dollars(float rate, float tenths) {
  return std::floor(rate * tenths * 100.0f / 10.0f + 0.5f) / 100.0f;
}

// The seven cells of a level line added up over month slots first_slot to
// last_slot in slot order, read from the bytes of its DATA02.DAT record (rec holds
// at least its 511 bytes): the hours of value_number(slot, position) on, as
// value_hours takes each, and with rates (rates[slot - 1] the rate of a slot; none:
// no amounts) each month's hours priced at its rate and rounded to the cent
// (amount_in_cents).
struct SevenCells {
  std::array<float, 7> hours{}, amounts{};
};
void add_month_cells(std::string_view rec, int position, int first_slot, int last_slot,
                     const float* rates, SevenCells& sums);
// The same, every month of every cell: the plain twin.
void add_month_cells_plain(std::string_view rec, int position, int first_slot, int last_slot,
                           const float* rates, SevenCells& sums);

// The first DATA02.DAT record of the member at DATA01.DAT record p.
inline std::size_t group_start(std::size_t p) { return 12 * (p - 1) + 1; }

// The offset from a group's first record of the record of level L (1..3) that
// holds category c (1..28): level L's categories 1-14 are at 4(L - 1), its
// categories 15-28 at the record after. The other six records of a group carry
// no level a report reads.
inline constexpr std::size_t level_record_offset(int level, int category) {
  return 4 * static_cast<std::size_t>(level - 1) + (category > 14 ? 1 : 0);
}

// The record of level L (1..3) of a group holding category c (1..28).
inline std::size_t level_record(std::size_t group, int level, int category) {
  return group + level_record_offset(level, category);
}

// The category position of category c (1..28) within its level's record: c, or
// c - 14 in the second record of a level.
inline constexpr int category_position(int category) {
  return category > 14 ? category - 14 : category;
}

// One of the six records of a group that carry levels, in file order.
struct LevelRecord {
  int level;           // 1..3
  int first_category;  // 1 or 15: the record holds it and the thirteen after it
  std::size_t offset;  // from the group's first record
};
inline constexpr std::array<LevelRecord, 6> LEVEL_RECORDS = [] {
  std::array<LevelRecord, 6> records{};
  for (int i = 0; i < 6; ++i) {
    const int level = i / 2 + 1, first = i % 2 == 0 ? 1 : 15;
    records[i] = {level, first, level_record_offset(level, first)};
  }
  return records;
}();

}  // namespace records
