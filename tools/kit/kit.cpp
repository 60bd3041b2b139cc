// The data kit: every department file laid out byte by byte from plain values.
#include "tools/kit/kit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <system_error>

#include "platform/write.h"
#include "records/files.h"
#include "records/layout.h"

namespace kit {

namespace fs = std::filesystem;

namespace {

// Text right-aligned in width with leading blanks; the rightmost width characters
// when it is longer.
void put_right(std::string& record, int from, int width, std::string_view text) {
  // A text exactly as wide as the field also takes this branch, so the subtraction below never
  // goes under zero. The text "1234" in width 3 is stored as "234".
  if (text.size() >= static_cast<std::size_t>(width)) {
    put(record, from, width, text.substr(text.size() - width));
    return;
  }
  std::string s(width - text.size(), ' ');
  s.append(text);
  put(record, from, width, s);
}

}  // namespace

// Positions count from 1: from 5 and width 3 fill the string's indexes 4 to 6. The whole width is
// overwritten, so a short text leaves blanks after it rather than old bytes, and a long one loses
// its right end.
void put(std::string& record, int from, int width, std::string_view text) {
  if (from < 1 || width < 0) throw std::invalid_argument("kit::put: bad position");
  std::size_t end = static_cast<std::size_t>(from - 1 + width);
  // The record only grows here, with blanks in any gap, so fields can be put in any order and a
  // longer record keeps its tail.
  if (record.size() < end) record.resize(end, ' ');
  for (int i = 0; i < width; ++i)
    record[from - 1 + i] = i < static_cast<int>(text.size()) ? text[i] : ' ';
}

// The sign counts as a character of the text: -12 in width 5 gives two blanks and "-12". A number
// too wide for the field loses its leading characters, the sign first.
void put_number(std::string& record, int from, int width, long value) {
  put_right(record, from, width, std::to_string(value));
}

// Pads with zeros instead of blanks and gives a negative number's sign the leftmost place of the
// field: -7 in width 3 becomes "007" and then "-07".
void put_zeros(std::string& record, int from, int width, long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < static_cast<std::size_t>(width)) digits.insert(0, width - digits.size(), '0');
  // The sign replaces a digit rather than being added, so the width holds. For -1234 in width 3
  // the digits become "1-34", of which the last three, "-34", are stored.
  if (value < 0) digits[digits.size() - width] = '-';
  put(record, from, width, std::string_view(digits).substr(digits.size() - width));
}

namespace {

using records::File;

// A record of a file written field by field through the table of fields.
class RecordWriter {
 public:
  // Starts from the blank record of the file, so a field that is never set keeps what blank_record
  // put there. The setters return the writer for chaining, and their i is the place within a
  // repeated field, from 0.
  explicit RecordWriter(File file) : record_(records::blank_record(file)), file_(file) {}
  // A text as it goes into the field: aligned and filled as the field's kind
  // lays a value out.
  RecordWriter& text(const records::Field& f, std::string_view value, int i = 0) {
    records::put_field(record_, mine(f), i, value);
    return *this;
  }
  RecordWriter& number(const records::Field& f, long value, int i = 0) {
    records::put_number(record_, mine(f), i, value);
    return *this;
  }
  RecordWriter& blanks(const records::Field& f, int i = 0) {
    records::put_blanks(record_, mine(f), i);
    return *this;
  }
  RecordWriter& single(const records::Field& f, float value, int i = 0) {
    records::put_single(record_, mine(f), i, value);
    return *this;
  }
  // Hands out the record by reference so that a caller can move it out; the writer is not used
  // after that.
  std::string& record() { return record_; }

 private:
  const records::Field& mine(const records::Field& f) const {
    // A field's position only makes sense in its own file's record. The check runs while the
    // arguments are evaluated, before any byte is changed.
    if (f.file != file_) throw std::invalid_argument("kit: a field of another file");
    return f;
  }
  std::string record_;
  File file_;
};

}  // namespace

std::string person_record(const Member& m) {
  using records::field;
  constexpr File P = File::PERSONNEL;
  RecordWriter w(P);
  w.number(field(P, "id"), m.id);
  w.text(field(P, "name"), m.name).text(field(P, "street"), m.street);
  w.text(field(P, "city"), m.city).text(field(P, "state"), m.state);
  w.number(field(P, "zip"), m.zip).number(field(P, "area_code"), m.area_code);
  w.number(field(P, "exchange"), m.exchange).number(field(P, "line_number"), m.line_number);
  w.number(field(P, "ssn1"), m.ssn1).number(field(P, "ssn2"), m.ssn2);
  w.number(field(P, "ssn3"), m.ssn3);
  w.text(field(P, "birth_date"), m.birth_date).text(field(P, "licence"), m.licence);
  w.number(field(P, "inventory"), m.inventory).number(field(P, "height"), m.height);
  w.number(field(P, "weight"), m.weight);
  w.text(field(P, "eyes"), m.eyes).text(field(P, "hair"), m.hair).text(field(P, "race"), m.race);
  w.text(field(P, "religion"), m.religion).text(field(P, "id_marks"), m.id_marks);
  w.text(field(P, "rank"), m.rank).text(field(P, "shift"), m.assignment);
  w.text(field(P, "superior"), m.superior);
  w.text(field(P, "service_date"), m.service_date);
  w.text(field(P, "appointed_date"), m.appointed_date);
  w.text(field(P, "cert_level"), m.cert_level).text(field(P, "cert_expires"), m.cert_expires);
  w.text(field(P, "ems_level"), m.ems_level).text(field(P, "ems_expires"), m.ems_expires);
  w.text(field(P, "manual_issued"), m.manual_issued);
  w.text(field(P, "manual_date"), m.manual_date);
  // All six places are written, with whatever number stands in an unused one.
  for (int t = 0; t < 6; ++t) w.number(field(P, "team"), m.teams[t], t);
  w.text(field(P, "mcs1_done"), m.mcs1_done).text(field(P, "mcs2_done"), m.mcs2_done);
  w.text(field(P, "past_departments"), m.past_departments);
  for (int d = 0; d < 8; ++d) w.text(field(P, "date"), m.dates[d], d);
  w.text(field(P, "degree"), m.degree).text(field(P, "degree_type"), m.degree_type);
  w.text(field(P, "college"), m.college).text(field(P, "degree_date"), m.degree_date);
  w.text(field(P, "skills"), m.skills).text(field(P, "goals"), m.goals);
  w.text(field(P, "preferred"), m.preferred).text(field(P, "status"), m.status);
  w.text(field(P, "ems_number"), m.ems_number).text(field(P, "seniority"), m.seniority);
  // The move has to be spelled out because record() returns a reference; a plain return would copy
  // the string.
  return std::move(w.record());
}

// The record number counts from 1: write_department passes i + 1 for the member at index i.
std::string index_record(int id, std::size_t record) {
  RecordWriter w(File::INDEX);
  w.number(records::field(File::INDEX, "id_key"), id);
  w.number(records::field(File::INDEX, "record"), static_cast<long>(record));
  return std::move(w.record());
}

std::string control_record(float entry_count) {
  RecordWriter w(File::CONTROL);
  w.single(records::field(File::CONTROL, "value_1"), entry_count);
  const records::Field& further = records::field(File::CONTROL, "value");
  for (int i = 0; i < further.count; ++i) w.single(further, 0.0f, i);  // all 0
  return std::move(w.record());
}

// Lays one member's hours out as twelve records, four to a level, of which the first two carry the
// 28 categories in halves of 14. Offset 5, for example, is level index 1 and half 1, so it holds
// categories 15 to 28 of level II.
std::vector<std::string> activity_records(int id, const Activity& a) {
  constexpr const records::Field& HOURS = records::field(File::ACTIVITY, "hours");
  std::vector<std::string> group(12);
  for (int offset = 0; offset < 12; ++offset) {
    RecordWriter w(File::ACTIVITY);
    w.number(records::field(File::ACTIVITY, "id"), id);
    w.number(records::field(File::ACTIVITY, "unused_number"), offset + 1);
    int level = offset / 4;  // 0..2
    int half = offset % 4;   // 0: categories 1-14, 1: 15-28, 2 and 3: not read
    for (int slot = 0; slot < 12; ++slot) {
      for (int j = 0; j < 14; ++j) {
        // The month slot is the outer order and the category the inner one. Slot index 8 (March)
        // and j = 2 give k = 114; in the record of offset 5 that is tenths[1][16][8].
        int k = 14 * slot + j;  // value k + 1
        int value = half < 2 ? a.tenths[level][14 * half + j][slot] : 0;
        // A negative cell stands for a field left blank, which is different from a stored 0.
        if (value < 0)
          w.blanks(HOURS, k);
        else
          w.number(HOURS, value, k);
      }
    }
    group[offset] = std::move(w.record());
  }
  return group;
}

std::string params_record(const Params& p, std::size_t length) {
  constexpr File D = File::PARAMS;
  RecordWriter w(D);
  for (int i = 0; i < 8; ++i) w.text(records::field(D, "date caption"), p.captions[i], i);
  for (int c = 0; c < 28; ++c) w.text(records::field(D, "category"), p.categories[c], c);
  w.text(records::field(D, "evaluation"), p.mcs1, 0)
      .text(records::field(D, "evaluation"), p.mcs2, 1);
  std::string r = std::move(w.record());
  // Sets the final size either way: blanks are added up to length, or the end is cut off when
  // length is shorter.
  r.resize(length, ' ');
  return r;
}

std::string rates_record(int id, const Rates& rates) {
  constexpr File R = File::RATES;
  RecordWriter w(R);
  w.number(records::field(R, "id"), id);
  for (int s = 0; s < 12; ++s) w.text(records::field(R, "rate"), rates.rates[s], s);
  w.text(records::field(R, "time_lost"), rates.time_lost);
  return std::move(w.record());
}

// The index is the place in the record. As the demo fills it, 0 to 19 are levels and 20 to 34 are
// teams 1 to 15, so team 3 is at index 22.
std::string achieve_record(int id, const std::array<std::string, 35>& dates) {
  constexpr File A = File::ACHIEVEMENTS;
  RecordWriter w(A);
  w.number(records::field(A, "id"), id);
  for (int k = 0; k < 35; ++k) w.text(records::field(A, "date"), dates[k], k);
  return std::move(w.record());
}

std::string teams_record(const std::array<std::string, 15>& names) {
  RecordWriter w(File::TEAMS);
  for (int t = 0; t < 15; ++t) w.text(records::field(File::TEAMS, "name"), names[t], t);
  return std::move(w.record());
}

void write_department(const fs::path& dir, const Department& d) {
  // The directory must be there first, because each temporary file is made beside its target.
  fs::create_directories(dir);
  const std::size_t n = d.members.size();
  FileSet files;  // no file is replaced until every one is written
  auto add = [&](File f, std::string_view bytes) { files.add(dir / records::file_name(f), bytes); };
  auto room = [&](File f, std::size_t records) {
    std::string bytes;
    bytes.reserve(records * records::layout_of(f).length);
    return bytes;
  };

  std::string data01 = room(File::PERSONNEL, n);
  // Member order fixes the record numbers that the index refers to, so the members must not be
  // reordered between here and the index.
  for (const Member& m : d.members) data01 += person_record(m);
  add(File::PERSONNEL, data01);

  // Sorts positions instead of members. IDs 107 and 100 in records 1 and 2 give the index entries
  // (100, 2) and (107, 1); equal IDs stay in record order.
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return d.members[a].id < d.members[b].id; });
  std::string idx = room(File::INDEX, n);
  for (std::size_t i : order) idx += index_record(d.members[i].id, i + 1);
  add(File::INDEX, idx);
  add(File::CONTROL, control_record(static_cast<float>(n)));

  add(File::PARAMS, params_record(d.params));

  // Stands in for members beyond the end of the activity list, so each member still gets a group
  // of twelve and member i's group starts at record 12 * i + 1.
  const Activity none{};
  std::string data02 = room(File::ACTIVITY, 12 * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (const std::string& r :
         activity_records(d.members[i].id, i < d.activity.size() ? d.activity[i] : none))
      data02 += r;
  }
  add(File::ACTIVITY, data02);

  const std::array<std::string, 35> not_reached{};
  std::string data03 = room(File::ACHIEVEMENTS, n);
  for (std::size_t i = 0; i < n; ++i)
    data03 += achieve_record(d.members[i].id,
                             i < d.achievements.size() ? d.achievements[i] : not_reached);
  add(File::ACHIEVEMENTS, data03);

  add(File::TEAMS, teams_record(d.team_names));

  const Rates blank{};
  std::string data05 = room(File::RATES, n);
  for (std::size_t i = 0; i < n; ++i)
    data05 += rates_record(d.members[i].id, i < d.rates.size() ? d.rates[i] : blank);
  add(File::RATES, data05);
  files.commit();
}

// Records are joined with nothing between them, so each must already have its full length.
void write_file(const fs::path& file, const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r;
  write_bytes(file, bytes);
}

void write_bytes(const fs::path& file, std::string_view bytes) {
  FileSet files;
  files.add(file, bytes);
  files.commit();
}

namespace {

[[noreturn]] void cannot_write(const fs::path& file, int error) {
  throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(error));
}

}  // namespace

// Removes the temporaries that were not renamed: all of them when commit was never reached, none
// after a complete commit.
FileSet::~FileSet() {
  for (const Pending& p : pending_) ::unlink(p.temporary.c_str());
}

void FileSet::add(const fs::path& file, std::string_view bytes) {
  // The temporary lies in the target's own directory, which keeps the later rename within one file
  // system. mkostemp writes the name it chose over the X's.
  std::string temporary = file.string() + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) cannot_write(file, errno);
  // Listed before anything is written, so that the destructor removes the temporary if a later
  // step throws.
  pending_.push_back({file, temporary});
  // The mask can only be read by setting it, hence the second call to put it back. A mask of 022
  // gives the file mode 0644.
  const mode_t mask = ::umask(0);  // made 0600; it gets the mode of any new file
  ::umask(mask);
  int error = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  if (error == 0) error = platform::write_all(fd, bytes);
  // The descriptor is closed whatever happened before, but a close error counts only when there
  // was no earlier one, so the first cause is reported.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error) cannot_write(file, error);
}

void FileSet::commit() {
  // A directory at a name is the one thing a rename cannot replace: it is looked
  // for before the first rename, so that no file is put in place without the rest.
  for (const Pending& p : pending_) {
    struct stat st {};
    // lstat looks at the name itself: a symbolic link to a directory passes, since rename replaces
    // the link.
    if (::lstat(p.file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) cannot_write(p.file, EISDIR);
  }
  while (!pending_.empty()) {
    const Pending& p = pending_.front();
    if (::rename(p.temporary.c_str(), p.file.c_str()) != 0) cannot_write(p.file, errno);
    // Erased only after its rename succeeded, so a failed entry and those after it stay listed for
    // the destructor. The reference p is invalid from here on.
    pending_.erase(pending_.begin());
  }
}

// Makes a fresh directory and moves the whole process into it, so relative paths land there.
// Nested objects must be destroyed in reverse order for the first working directory to come back.
ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "trainrec-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  path_ = pattern;
  previous_ = fs::current_path();
  fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Leaves the directory before deleting it. The error_code forms report failure without throwing,
  // which a destructor must not do.
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

bool ScratchDir::exists(const std::string& name) const { return fs::exists(path_ / name); }

std::string ScratchDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  // A file that cannot be opened reads the same as an empty one; exists() tells a missing file
  // apart.
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kit
