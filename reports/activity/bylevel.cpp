#include "reports/activity/bylevel.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>  // SSSE3
#endif

namespace activity {

std::array<float, 7> group_figures(const std::array<float, 28>& row, int group) {
  std::array<float, 7> figures{};
  for (int k = 0; k < 7; ++k) figures[k] = row[7 * (group - 1) + k];
  return figures;
}

namespace {

// Asks the processor to fetch what the next group will be read for (its ID, the
// month slots of its six records) while the report adds up the group found: the
// records of a department of 10000 members lie far apart in memory.
void read_ahead(const ActivityFiles& files, const GroupWalk& walk) {
  const std::size_t from = 7 + 42 * static_cast<std::size_t>(walk.first_slot - 1);
  const std::size_t to = 7 + 42 * static_cast<std::size_t>(walk.last_slot);
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string_view rec = files.data02.record(walk.group + 4 * (i / 2) + i % 2);
    if (rec.empty()) return;
    if (i == 0) __builtin_prefetch(rec.data());
    for (std::size_t at = from; at < to; at += 64) __builtin_prefetch(rec.data() + at);
    __builtin_prefetch(rec.data() + to - 1);
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define BYLEVEL_SSSE3 1

// For the tenths 0..999 the product with 0.1 in double precision, rounded to
// single, is exactly the single-precision quotient by 10 that HOURS_OF_TENTHS
// holds (a single-precision product with 0.1 is not, for 199 of them).
static_assert([] {
  for (int v = 0; v < 1000; ++v)
    if (static_cast<float>(v * 0.1) != HOURS_OF_TENTHS[v]) return false;
  return true;
}());

// The 168 values of a record as hours, four values at a time: false (and the
// hours unusable) when a value field holds anything but digits. Reads 4 bytes
// past the values, which a DATA02.DAT record has (its values end at byte 511).
__attribute__((target("ssse3"))) bool hours_of_digits(const char* values, float* hours) {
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

bool has_ssse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

GroupFound next_member_group(framework::Console& con, const ActivityFiles& files, GroupWalk& walk) {
  for (;; walk.group += 12) {
    const std::string_view first = files.data02.record(walk.group);
    // A file cut under the walk ends it here, before the zeros it gave are added
    // up any further.
    if (first.empty() || files.data02.faulted()) {
      if (files.data02.size_bytes() % records::ACTIVITY_LENGTH != 0)
        records::note_part_record(con, files.data02);
      return GroupFound::END_OF_FILE;
    }

    const float id = records::number_text(first.substr(0, 5));
    const std::size_t p = records::find_id(files.idx, files.entry_count, records::id_key(id));
    if (p == 0) return GroupFound::UNKNOWN_ID;
    const std::string_view person = files.data01.record(p);
    if (person.empty()) {
      records::PersonRecord missing;
      records::read_needed_person(con, files.data01, p, missing);  // shows why and leaves
      if (missing.deleted()) continue;
    } else if (person[495] == 'D') {
      continue;  // the status byte 496: a deleted member
    }

    // The group's records g, g+1, g+4, g+5, g+8, g+9.
    for (std::size_t i = 0; i < 6; ++i)
      walk.levels[i] = files.data02.record(walk.group + 4 * (i / 2) + i % 2);
    if (files.data02.count() < walk.group + 11)
      records::note_damage(
          con, "DATA02.DAT ENDS INSIDE THE RECORDS OF ID NO " + framework::trim_number(id));
    walk.person = p;
    walk.group += 12;
    read_ahead(files, walk);
    return GroupFound::MEMBER;
  }
}

void add_twelve_months(const GroupWalk& walk, LevelTable& hours) {
  for (std::size_t i = 0; i < 6; ++i) {
    if (walk.levels[i].empty()) continue;
    const char* values = walk.levels[i].data() + 7;  // value 1 is at bytes 8-10
    float* row = &hours[i / 2][i % 2 == 0 ? 0 : 14];
    // The fourteen sums of the record's categories in a local array, which the
    // record's bytes cannot alias, so they stay in registers across the months.
    float sums[16] = {};
    std::memcpy(sums, row, 14 * sizeof(float));
#ifdef BYLEVEL_SSSE3
    float month_hours[168 + 2];  // two more, added into the spare sums 14 and 15
    if (has_ssse3() && hours_of_digits(values, month_hours)) {
      month_hours[168] = month_hours[169] = 0.0f;
      for (int slot = 0; slot < 12; ++slot)
#pragma GCC unroll 16
        for (int j = 0; j < 16; ++j) sums[j] += month_hours[14 * slot + j];
      std::memcpy(row, sums, 14 * sizeof(float));
      continue;
    }
#endif
    for (int slot = 0; slot < 12; ++slot)
      for (int j = 0; j < 14; ++j) sums[j] += value_hours(values + 3 * (14 * slot + j));
    std::memcpy(row, sums, 14 * sizeof(float));
  }
}

}  // namespace activity
