// The personnel master, its index and the control record: reading, lookup by ID
// and the walk over the listed members.
#include "records/person.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace records {

bool read_person(const RandomFile& data01, std::size_t n, PersonRecord& rec) {
  std::string_view r = data01.record(n);
  if (r.empty()) return true;
  rec.piece1.assign(r.substr(0, 241));
  rec.piece2.assign(r.substr(241, 219));
  rec.piece3.assign(r.substr(460, 48));
  return data01.faulted();  // cut while it was read: the bytes are not the record
}

namespace {

// The number of a field of WIDTH characters as number_text reads it, when it is
// blanks and then digits up to its end or up to a character that cannot go on a
// number (the usual fields): false for any other, which number_text reads. The
// characters are looked at one by one in a loop the compiler lays out straight.
template <int WIDTH>
bool plain_number(const char* p, float& value) {
  std::uint32_t digits = 0;
  bool in_digits = false;
  for (int i = 0; i < WIDTH; ++i) {
    const unsigned d = static_cast<unsigned char>(p[i]) - '0';
    if (d < 10) {
      digits = digits * 10 + d;
      in_digits = true;
    } else if (!in_digits && p[i] == ' ') {
      continue;
    } else if (in_digits && p[i] != '.') {
      break;  // the number ends here
    } else {
      return false;  // a point, a sign or anything else before the digits
    }
  }
  value = static_cast<float>(digits);
  return true;
}

// Bytes from..from+width-1 of the record, taken from the piece that holds them;
// blanks where a piece is shorter than it should be. The usual case, pieces of
// their full length, copies each field by its fixed place and width.
class PersonBytes {
 public:
  explicit PersonBytes(const PersonRecord& rec)
      : rec_(rec),
        full_(rec.piece1.size() == 241 && rec.piece2.size() == 219 && rec.piece3.size() == 48) {}

  // Into a field kept from the record before, whose room is used again.
  template <Place P>
  void text(std::string& field) const {
    constexpr int FROM = P.from, WIDTH = P.width;
    if (field.size() != WIDTH) field.resize(WIDTH);
    if (full_) {
      std::memcpy(field.data(), at<FROM>(), WIDTH);
      return;
    }
    const std::string_view s = stored(FROM, WIDTH);
    if (!s.empty()) std::memcpy(field.data(), s.data(), s.size());
    std::memset(field.data() + s.size(), ' ', field.size() - s.size());
  }

  template <Place P>
  float number() const {
    constexpr int FROM = P.from, WIDTH = P.width;
    static_assert(WIDTH < 9);
    if (full_) {
      // Plain digits after blanks, the usual case, as number_text reads them.
      const char* p = at<FROM>();
      float value;
      if (plain_number<WIDTH>(p, value)) return value;
      return number_text(std::string_view(p, WIDTH));
    }
    std::string padded(stored(FROM, WIDTH));
    padded.resize(WIDTH, ' ');
    return number_text(padded);
  }

 private:
  // Where byte FROM stands in its piece, for pieces of their full length.
  template <int FROM>
  const char* at() const {
    if constexpr (FROM >= 461) return rec_.piece3.data() + (FROM - 461);
    if constexpr (FROM >= 242 && FROM < 461) return rec_.piece2.data() + (FROM - 242);
    return rec_.piece1.data() + (FROM - 1);
  }

  // The field as it stands in its piece (shorter when the piece ends early).
  std::string_view stored(int from, int width) const {
    const std::string* piece = &rec_.piece1;
    int start = 1;
    if (from >= 461) {
      piece = &rec_.piece3;
      start = 461;
    } else if (from >= 242) {
      piece = &rec_.piece2;
      start = 242;
    }
    const auto offset = static_cast<std::size_t>(from - start);
    if (offset >= piece->size()) return {};
    return std::string_view(*piece).substr(offset, static_cast<std::size_t>(width));
  }

  const PersonRecord& rec_;
  bool full_;
};

// The places of the fields of a member's record.
consteval Place at(std::string_view name, int i = 0) { return place(File::PERSONNEL, name, i); }
template <std::size_t N>
consteval bool repeated(std::string_view name) {
  return field(File::PERSONNEL, name).count == static_cast<int>(N);
}
static_assert(repeated<6>("team") && repeated<8>("date"));

}  // namespace

void unpack_person(PersonRecord& rec) {
  const PersonBytes b(rec);
  rec.id = b.number<at("id")>();
  b.text<at("name")>(rec.name);
  b.text<at("street")>(rec.street);
  b.text<at("city")>(rec.city);
  b.text<at("state")>(rec.state);
  rec.zip = b.number<at("zip")>();
  rec.area_code = b.number<at("area_code")>();
  rec.exchange = b.number<at("exchange")>();
  rec.line_number = b.number<at("line_number")>();
  rec.ssn1 = b.number<at("ssn1")>();
  rec.ssn2 = b.number<at("ssn2")>();
  rec.ssn3 = b.number<at("ssn3")>();
  b.text<at("birth_date")>(rec.birth_date);
  b.text<at("licence")>(rec.licence);
  rec.inventory = b.number<at("inventory")>();
  rec.height = b.number<at("height")>();
  rec.weight = b.number<at("weight")>();
  b.text<at("eyes")>(rec.eyes);
  b.text<at("hair")>(rec.hair);
  b.text<at("race")>(rec.race);
  b.text<at("religion")>(rec.religion);
  b.text<at("id_marks")>(rec.id_marks);
  b.text<at("rank")>(rec.rank);
  b.text<at("shift")>(rec.assignment);
  b.text<at("superior")>(rec.superior);
  b.text<at("service_date")>(rec.service_date);
  b.text<at("appointed_date")>(rec.appointed_date);
  b.text<at("cert_level")>(rec.cert_level);
  b.text<at("cert_expires")>(rec.cert_expires);
  b.text<at("ems_level")>(rec.ems_level);
  b.text<at("ems_expires")>(rec.ems_expires);
  b.text<at("manual_issued")>(rec.manual_issued);
  b.text<at("manual_date")>(rec.manual_date);
  rec.teams = {b.number<at("team", 0)>(), b.number<at("team", 1)>(), b.number<at("team", 2)>(),
               b.number<at("team", 3)>(), b.number<at("team", 4)>(), b.number<at("team", 5)>()};
  b.text<at("mcs1_done")>(rec.mcs1_done);
  b.text<at("mcs2_done")>(rec.mcs2_done);
  b.text<at("past_departments")>(rec.past_departments);
  rec.dates = {b.number<at("date", 0)>(), b.number<at("date", 1)>(), b.number<at("date", 2)>(),
               b.number<at("date", 3)>(), b.number<at("date", 4)>(), b.number<at("date", 5)>(),
               b.number<at("date", 6)>(), b.number<at("date", 7)>()};
  b.text<at("degree")>(rec.degree);
  b.text<at("degree_type")>(rec.degree_type);
  b.text<at("college")>(rec.college);
  rec.degree_date = b.number<at("degree_date")>();
  b.text<at("skills")>(rec.skills);
  b.text<at("goals")>(rec.goals);
  b.text<at("preferred")>(rec.preferred);
  b.text<at("status")>(rec.status);
  b.text<at("ems_number")>(rec.ems_number);
  b.text<at("seniority")>(rec.seniority);
}

std::string telephone_text(float area_code, float exchange, float line_number) {
  std::string text = "000-000-0000";
  framework::zero_pad_into(area_code, {text.data(), 3});
  framework::zero_pad_into(exchange, {text.data() + 4, 3});
  framework::zero_pad_into(line_number, {text.data() + 8, 4});
  return text;
}

std::string ssn_text(float first, float second, float third) {
  std::string text = "000-00-0000";
  framework::zero_pad_into(first, {text.data(), 3});
  framework::zero_pad_into(second, {text.data() + 4, 2});
  framework::zero_pad_into(third, {text.data() + 7, 4});
  return text;
}

float date_value(std::string_view mmddyy) {
  std::string d(mmddyy.substr(0, 6));
  d.resize(6, ' ');
  return number_text(d.substr(4, 2) + d.substr(0, 4));
}

int days_in_month(int year, int month) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : DAYS[month - 1];
}

std::optional<Date> calendar_date(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
  return Date{year, month, day};
}

std::optional<Date> file_date(std::string_view mmddyy) {
  if (mmddyy.size() != 6) return std::nullopt;
  for (char c : mmddyy)
    if (c < '0' || c > '9') return std::nullopt;
  auto two = [&](int at) { return (mmddyy[at] - '0') * 10 + (mmddyy[at + 1] - '0'); };
  return calendar_date(full_year(two(4)), two(0), two(2));
}

std::optional<Date> parse_date(std::string_view text) {
  if (text.size() == 6) return file_date(text);
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t width) {
    int n = 0;
    for (std::size_t i = at; i < at + width; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  return calendar_date(number(0, 4), number(5, 2), number(8, 2));
}

long day_number(const Date& date) {
  // Days of the civil calendar, the year taken from March so that the leap day is last.
  const int y = date.year - (date.month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date date_of_day(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Date{static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

Date plus_months(const Date& d, int months) {
  const int index = d.year * 12 + (d.month - 1) + months;
  const int year = index / 12, month = index % 12 + 1;
  return Date{year, month, std::min(d.day, days_in_month(year, month))};
}

std::string iso_text(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

bool read_index(const RandomFile& idx, std::size_t e, IndexEntry& entry) {
  std::string_view r = idx.record(e);
  if (r.empty()) return false;
  entry.key.assign(field_bytes(r, field(File::INDEX, "id_key")));
  float record = number_text(field_bytes(r, field(File::INDEX, "record")));
  entry.record = record >= 1.0f ? static_cast<std::size_t>(record) : 0;
  return !idx.faulted();
}

std::string id_key(float id) {
  std::string s = "     " + framework::trim_number(id);
  return s.substr(s.size() - 5);
}

std::array<float, 10> read_control(const RandomFile& eodctl) {
  // The entry count, then the nine further values.
  constexpr const Field &COUNT = field(File::CONTROL, "value_1"),
                        &FURTHER = field(File::CONTROL, "value");
  static_assert(COUNT.from == 1 && FURTHER.from == 5 && FURTHER.count == 9);
  std::array<float, 10> values{};
  std::string_view r = eodctl.record(1);
  if (r.size() < static_cast<std::size_t>(FURTHER.span().last())) return values;
  for (int i = 0; i < 10; ++i)
    values[i] = single_to_float(reinterpret_cast<const unsigned char*>(r.data()) + 4 * i);
  if (eodctl.faulted()) values = {};
  return values;
}

int16_t entry_count(const RandomFile& eodctl) {
  float first = read_control(eodctl)[0];
  if (!(first > 0.0f)) return 0;
  return static_cast<int16_t>(std::lround(std::min(first, 32767.0f)));
}

std::size_t find_id(const RandomFile& idx, int16_t count, std::string_view key,
                    std::vector<std::size_t>* reads) {
  // Entry 0 stands below every key; an entry beyond the end of the index (a count
  // larger than the index) stands above every key, so the search still ends.
  IndexEntry entry;
  auto compare = [&](std::size_t e) -> int {
    if (reads) reads->push_back(e);
    if (e == 0) return 1;
    // The key is compared where the index is mapped and the entry is taken only
    // when it matches: the by-level reports look up every member in turn.
    std::string_view r = idx.record(e);
    if (r.empty()) return -1;
    int c = key.compare(field_bytes(r, field(File::INDEX, "id_key")));
    if (c == 0) read_index(idx, e, entry);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  };

  if (count < 1) return 0;
  const std::size_t last = static_cast<std::size_t>(count);
  int c = compare(1);
  if (c < 0) return 0;
  if (c == 0) return entry.record;
  c = compare(last);
  if (c > 0) return 0;
  if (c == 0) return entry.record;

  std::size_t low = 0, high = last;
  for (;;) {
    std::size_t mid = (low + high) / 2;
    c = compare(mid);
    if (c == 0) return entry.record;
    if (c < 0)
      high = mid;
    else
      low = mid;
    // The second test only matters for an index out of order, where the keys
    // between low and high can run out without the neighbours test being met.
    if (mid + 1 == high || high <= low) return 0;
  }
}

void read_needed_person(framework::Console& con, const RandomFile& data01, std::size_t n,
                        PersonRecord& rec) {
  if (read_person(data01, n, rec)) leave_for_missing_record(con, data01, n);
  unpack_person(rec);
}

ListedPerson next_listed_person(framework::Console& con, const RandomFile& idx,
                                const RandomFile& data01, std::size_t position) {
  ListedPerson listed;
  listed.position = next_listed_person(con, idx, data01, position, listed.record, listed.person);
  listed.found = listed.position != 0;
  if (!listed.found) listed.record = 0;
  return listed;
}

std::size_t next_listed_person(framework::Console& con, const RandomFile& idx,
                               const RandomFile& data01, std::size_t position, std::size_t& record,
                               PersonRecord& person) {
  IndexEntry entry;
  for (std::size_t i = std::max<std::size_t>(position, 1); i <= idx.count(); ++i) {
    read_index(idx, i, entry);
    read_needed_person(con, data01, entry.record, person);
    if (person.deleted()) continue;
    record = entry.record;
    return i;
  }
  // The end of the walk: what it read must have been whole.
  leave_if_changed(con);
  if (idx.size_bytes() % INDEX_LENGTH != 0) note_part_record(con, idx);
  return 0;
}

bool IndexWalk::next(PersonRecord& person) {
  IndexEntry e;
  while (entry < idx.count()) {
    read_index(idx, ++entry, e);
    record = e.record;
    if (read_person(data01, record, person)) {
      ended_early = true;
      leave_if_changed(con);
      note_damage(
          con, "LIST ENDED: DATA01.IDX ENTRY " + std::to_string(entry) + " PAST END OF DATA01.DAT");
      entry = idx.count();
      return false;
    }
    unpack_person(person);
    if (!person.deleted()) return true;
  }
  if (!ended_early) {
    leave_if_changed(con);
    if (idx.size_bytes() % INDEX_LENGTH != 0) note_part_record(con, idx);
  }
  return false;
}

bool RecordWalk::next(PersonRecord& person) {
  while (!read_person(data01, ++record, person)) {
    unpack_person(person);
    if (deleted == Deleted::KEPT || !person.deleted()) return true;
  }
  end_record_walk(con, data01);
  return false;
}

std::size_t lookup_id(framework::Console& con, const RandomFile& idx, int16_t count,
                      const RandomFile& data01, float id, PersonRecord& rec) {
  std::size_t p = find_id(idx, count, id_key(id));
  if (p == 0) {
    leave_if_changed(con);  // a cut index finds nothing
    return 0;
  }
  read_needed_person(con, data01, p, rec);
  return rec.deleted() ? 0 : p;
}

}  // namespace records
