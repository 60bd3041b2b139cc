// The personnel master, its index and the control record: reading, lookup by ID
// and the walk over the listed members.
#include "records/person.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
  template <int FROM, int WIDTH>
  void text(std::string& field) const {
    if (field.size() != WIDTH) field.resize(WIDTH);
    if (full_) {
      std::memcpy(field.data(), at<FROM>(), WIDTH);
      return;
    }
    const std::string_view s = stored(FROM, WIDTH);
    if (!s.empty()) std::memcpy(field.data(), s.data(), s.size());
    std::memset(field.data() + s.size(), ' ', field.size() - s.size());
  }

  template <int FROM, int WIDTH>
  float number() const {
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

}  // namespace

void unpack_person(PersonRecord& rec) {
  const PersonBytes b(rec);
  rec.id = b.number<1, 5>();
  b.text<6, 20>(rec.name);
  b.text<26, 30>(rec.street);
  b.text<56, 17>(rec.city);
  b.text<73, 2>(rec.state);
  rec.zip = b.number<75, 5>();
  rec.area_code = b.number<80, 3>();
  rec.exchange = b.number<83, 3>();
  rec.line_number = b.number<86, 4>();
  rec.ssn1 = b.number<90, 3>();
  rec.ssn2 = b.number<93, 2>();
  rec.ssn3 = b.number<95, 4>();
  b.text<99, 6>(rec.birth_date);
  b.text<105, 15>(rec.licence);
  rec.inventory = b.number<120, 4>();
  rec.height = b.number<124, 3>();
  rec.weight = b.number<127, 3>();
  b.text<130, 3>(rec.eyes);
  b.text<133, 3>(rec.hair);
  b.text<136, 3>(rec.race);
  b.text<139, 4>(rec.religion);
  b.text<143, 22>(rec.id_marks);
  b.text<165, 4>(rec.rank);
  b.text<169, 5>(rec.assignment);
  b.text<174, 14>(rec.superior);
  b.text<188, 6>(rec.service_date);
  b.text<194, 6>(rec.appointed_date);
  b.text<200, 6>(rec.cert_level);
  b.text<206, 6>(rec.cert_expires);
  b.text<212, 3>(rec.ems_level);
  b.text<215, 6>(rec.ems_expires);
  b.text<221, 1>(rec.manual_issued);
  b.text<222, 6>(rec.manual_date);
  rec.teams = {b.number<228, 2>(), b.number<230, 2>(), b.number<232, 2>(),
               b.number<234, 2>(), b.number<236, 2>(), b.number<238, 2>()};
  b.text<240, 1>(rec.mcs1_done);
  b.text<241, 1>(rec.mcs2_done);
  b.text<242, 51>(rec.past_departments);
  rec.dates = {b.number<293, 6>(), b.number<299, 6>(), b.number<305, 6>(), b.number<311, 6>(),
               b.number<317, 6>(), b.number<323, 6>(), b.number<329, 6>(), b.number<335, 6>()};
  b.text<341, 1>(rec.degree);
  b.text<342, 3>(rec.degree_type);
  b.text<345, 23>(rec.college);
  rec.degree_date = b.number<368, 6>();
  b.text<374, 40>(rec.skills);
  b.text<414, 47>(rec.goals);
  b.text<461, 35>(rec.preferred);
  b.text<496, 1>(rec.status);
  b.text<497, 9>(rec.ems_number);
  b.text<506, 3>(rec.seniority);
}

bool read_index(const RandomFile& idx, std::size_t e, IndexEntry& entry) {
  std::string_view r = idx.record(e);
  if (r.empty()) return false;
  entry.key.assign(r.substr(0, 5));
  float record = number_text(r.substr(5, 6));
  entry.record = record >= 1.0f ? static_cast<std::size_t>(record) : 0;
  return !idx.faulted();
}

std::string id_key(float id) {
  std::string s = "     " + framework::trim_number(id);
  return s.substr(s.size() - 5);
}

std::array<float, 10> read_control(const RandomFile& eodctl) {
  std::array<float, 10> values{};
  std::string_view r = eodctl.record(1);
  if (r.size() < 40) return values;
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
    int c = key.compare(r.substr(0, 5));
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
