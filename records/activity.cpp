// The activity file: the values of a record, the records of a group and their read-ahead.
#include "records/activity.h"

#include <cmath>
#include <cstring>

#include "records/person.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>  // SSSE3
#endif

namespace records {

int month_slot(int month) { return month <= 6 ? month + 6 : month - 6; }

void slot_hours_plain(std::string_view rec, int first_slot, int last_slot, RecordHours& hours) {
  const char* values = rec.data() + FIRST_VALUE;
  for (int k = 14 * (first_slot - 1); k < 14 * last_slot; ++k)
    hours[k] = value_hours(values + 3 * k);
}

#if defined(__x86_64__) || defined(__i386__)

// For the tenths 0..999 the product with 0.1 in double precision, rounded to
// single, is exactly the single-precision quotient by 10 that HOURS_OF_TENTHS
// holds (a single-precision product with 0.1 is not, for 199 of them).
static_assert([] {
  for (int v = 0; v < 1000; ++v)
    if (static_cast<float>(v * 0.1) != HOURS_OF_TENTHS[v]) return false;
  return true;
}());

namespace {

// The 168 values from values on, four at a time with SSSE3: false, and hours
// unusable, when the processor has no SSSE3 or a field holds anything but three
// digits. Reads 4 bytes past the values, which a whole record has (its values end
// at byte 511 of 515). In-process on 10,000 members: RPT25 18.5 -> 9.5 ms.
__attribute__((target("ssse3"))) bool hours_of_digits(const char* values, float* hours) {
  static const bool has_ssse3 = __builtin_cpu_supports("ssse3");
  if (!has_ssse3) return false;
  const __m128i pick = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i pads = _mm_setr_epi8(0, 0, 0, '0', 0, 0, 0, '0', 0, 0, 0, '0', 0, 0, 0, '0');
  const __m128i weights = _mm_setr_epi8(100, 10, 1, 0, 100, 10, 1, 0, 100, 10, 1, 0, 100, 10, 1, 0);
  const __m128i ones = _mm_set1_epi16(1);
  const __m128i nines = _mm_set1_epi8('9'), zeros = _mm_set1_epi8('0');
  const __m128i zeros_weighed = _mm_set1_epi32(111 * '0');  // "000" weighed as above
  const __m128d tenth = _mm_set1_pd(0.1);
  __m128i not_digits = _mm_setzero_si128();
  for (int m = 0; m < 42; ++m) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 12 * m));
    // The three characters of each of four values, and a "0" after each.
    x = _mm_or_si128(_mm_shuffle_epi8(x, pick), pads);
    not_digits = _mm_or_si128(not_digits, _mm_subs_epu8(x, nines));
    not_digits = _mm_or_si128(not_digits, _mm_subs_epu8(zeros, x));
    x = _mm_sub_epi32(_mm_madd_epi16(_mm_maddubs_epi16(x, weights), ones), zeros_weighed);
    const __m128 low = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(x), tenth));
    const __m128 high =
        _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(x, 0xEE)), tenth));
    _mm_storeu_ps(hours + 4 * m, _mm_movelh_ps(low, high));
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(not_digits, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace

bool all_hours_ssse3(std::string_view rec, RecordHours& hours) {
  return rec.size() >= ACTIVITY_LENGTH && hours_of_digits(rec.data() + FIRST_VALUE, hours.data());
}

#endif

void slot_hours(std::string_view rec, int first_slot, int last_slot, RecordHours& hours) {
#if defined(__x86_64__) || defined(__i386__)
  if (first_slot == 1 && last_slot == 12 && all_hours_ssse3(rec, hours)) return;
#endif
  slot_hours_plain(rec, first_slot, last_slot, hours);
}

void add_month_cells_plain(std::string_view rec, int position, int first_slot, int last_slot,
                           const float* rates, SevenCells& sums) {
  for (int slot = first_slot; slot <= last_slot; ++slot) {
    const char* fields = rec.data() + FIRST_VALUE + 3 * (value_number(slot, position) - 1);
    for (int i = 0; i < 7; ++i) {
      const float hours = value_hours(fields + 3 * i);
      sums.hours[i] += hours;
      if (rates != nullptr) sums.amounts[i] += amount_in_cents(hours, rates[slot - 1]);
    }
  }
}

void add_month_cells(std::string_view rec, int position, int first_slot, int last_slot,
                     const float* rates, SevenCells& sums) {
  // A month whose seven fields are all "000" adds no hours (a sum of hours is never
  // -0) and costs nothing at a finite rate; most months of a member's level line
  // hold none. RPT24 on 10,000 members, in-process: 68 -> 53 ms.
  static constexpr char NO_HOURS[] = "000000000000000000000";  // seven fields of "000"
  for (int slot = first_slot; slot <= last_slot; ++slot) {
    const char* fields = rec.data() + FIRST_VALUE + 3 * (value_number(slot, position) - 1);
    if (std::memcmp(fields, NO_HOURS, 21) == 0 &&
        (rates == nullptr || std::isfinite(rates[slot - 1])))
      continue;
    for (int i = 0; i < 7; ++i) {
      const float hours = value_hours(fields + 3 * i);
      sums.hours[i] += hours;
      if (rates != nullptr) sums.amounts[i] += amount_in_cents(hours, rates[slot - 1]);
    }
  }
}

void read_ahead_group_plain(const RandomFile&, std::size_t, int, int) {}

void read_ahead_group(const RandomFile& data02, std::size_t group, int first_slot, int last_slot) {
  // make bench on 10,000 members, without -> with: RPT21 16.1-17.9 -> 9.5-9.8 ms.
  const std::size_t from = FIRST_VALUE + 42 * static_cast<std::size_t>(first_slot - 1);
  const std::size_t to = FIRST_VALUE + 42 * static_cast<std::size_t>(last_slot);
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string_view rec = data02.record(group + LEVEL_RECORDS[i].offset);
    if (rec.empty()) return;
    if (i == 0) __builtin_prefetch(rec.data());
    for (std::size_t at = from; at < to; at += 64) __builtin_prefetch(rec.data() + at);
    __builtin_prefetch(rec.data() + to - 1);
  }
}

}  // namespace records
