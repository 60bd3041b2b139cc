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

namespace kit {

namespace fs = std::filesystem;

namespace {

std::string blank_record(std::size_t length) { return std::string(length, ' '); }

// Text right-aligned in width with leading blanks; the rightmost width characters
// when it is longer.
void put_right(std::string& record, int from, int width, std::string_view text) {
  if (text.size() >= static_cast<std::size_t>(width)) {
    put(record, from, width, text.substr(text.size() - width));
    return;
  }
  std::string s(width - text.size(), ' ');
  s.append(text);
  put(record, from, width, s);
}

}  // namespace

void put(std::string& record, int from, int width, std::string_view text) {
  if (from < 1 || width < 0) throw std::invalid_argument("kit::put: bad position");
  std::size_t end = static_cast<std::size_t>(from - 1 + width);
  if (record.size() < end) record.resize(end, ' ');
  for (int i = 0; i < width; ++i)
    record[from - 1 + i] = i < static_cast<int>(text.size()) ? text[i] : ' ';
}

void put_number(std::string& record, int from, int width, long value) {
  put_right(record, from, width, std::to_string(value));
}

void put_zeros(std::string& record, int from, int width, long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < static_cast<std::size_t>(width)) digits.insert(0, width - digits.size(), '0');
  if (value < 0) digits[digits.size() - width] = '-';
  put(record, from, width, std::string_view(digits).substr(digits.size() - width));
}

std::string person_record(const Member& m) {
  std::string r = blank_record(510);
  put_number(r, 1, 5, m.id);
  put(r, 6, 20, m.name);
  put(r, 26, 30, m.street);
  put(r, 56, 17, m.city);
  put(r, 73, 2, m.state);
  put_zeros(r, 75, 5, m.zip);
  put_zeros(r, 80, 3, m.area_code);
  put_zeros(r, 83, 3, m.exchange);
  put_zeros(r, 86, 4, m.line_number);
  put_zeros(r, 90, 3, m.ssn1);
  put_zeros(r, 93, 2, m.ssn2);
  put_zeros(r, 95, 4, m.ssn3);
  put(r, 99, 6, m.birth_date);
  put(r, 105, 15, m.licence);
  put_number(r, 120, 4, m.inventory);
  put_number(r, 124, 3, m.height);
  put_number(r, 127, 3, m.weight);
  put(r, 130, 3, m.eyes);
  put(r, 133, 3, m.hair);
  put(r, 136, 3, m.race);
  put(r, 139, 4, m.religion);
  put(r, 143, 22, m.id_marks);
  put(r, 165, 4, m.rank);
  put(r, 169, 5, m.assignment);
  put(r, 174, 14, m.superior);
  put(r, 188, 6, m.service_date);
  put(r, 194, 6, m.appointed_date);
  put(r, 200, 6, m.cert_level);
  put(r, 206, 6, m.cert_expires);
  put(r, 212, 3, m.ems_level);
  put(r, 215, 6, m.ems_expires);
  put(r, 221, 1, m.manual_issued);
  put(r, 222, 6, m.manual_date);
  for (int t = 0; t < 6; ++t) put_zeros(r, 228 + 2 * t, 2, m.teams[t]);
  put(r, 240, 1, m.mcs1_done);
  put(r, 241, 1, m.mcs2_done);
  put(r, 242, 51, m.past_departments);
  for (int d = 0; d < 8; ++d) put(r, 293 + 6 * d, 6, m.dates[d]);
  put(r, 341, 1, m.degree);
  put(r, 342, 3, m.degree_type);
  put(r, 345, 23, m.college);
  put(r, 368, 6, m.degree_date);
  put(r, 374, 40, m.skills);
  put(r, 414, 47, m.goals);
  put(r, 461, 35, m.preferred);
  put(r, 496, 1, m.status);
  put(r, 497, 9, m.ems_number);
  put(r, 506, 3, m.seniority);
  return r;
}

std::string index_record(int id, std::size_t record) {
  std::string r = blank_record(13);
  put_number(r, 1, 5, id);
  put_number(r, 6, 6, static_cast<long>(record));
  return r;
}

std::string control_record(float entry_count) {
  std::string r = blank_record(75);
  unsigned char bytes[4];
  records::float_to_single(entry_count, bytes);
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>(bytes[i]);
  for (int i = 4; i < 40; ++i) r[i] = '\0';  // nine further values, all 0
  return r;
}

std::vector<std::string> activity_records(int id, const Activity& a) {
  std::vector<std::string> group(12);
  for (int offset = 0; offset < 12; ++offset) {
    std::string& r = group[offset];
    r = blank_record(515);
    put_number(r, 1, 5, id);
    put_zeros(r, 6, 2, offset + 1);
    int level = offset / 4;  // 0..2
    int half = offset % 4;   // 0: categories 1-14, 1: 15-28, 2 and 3: not read
    for (int slot = 0; slot < 12; ++slot) {
      for (int j = 0; j < 14; ++j) {
        int k = 14 * slot + j;  // value k + 1
        int from = 8 + 3 * k;
        int value = half < 2 ? a.tenths[level][14 * half + j][slot] : 0;
        if (value < 0)
          put(r, from, 3, "");
        else
          put_zeros(r, from, 3, value);
      }
    }
  }
  return group;
}

std::string params_record(const Params& p, std::size_t length) {
  std::string r = blank_record(std::max<std::size_t>(length, 186));
  for (int i = 0; i < 8; ++i) put(r, 1 + 8 * i, 8, p.captions[i]);
  for (int c = 0; c < 28; ++c) put(r, 65 + 4 * c, 4, p.categories[c]);
  put(r, 179, 3, p.mcs1);
  put(r, 184, 3, p.mcs2);
  r.resize(length, ' ');
  return r;
}

std::string rates_record(int id, const Rates& rates) {
  std::string r = blank_record(200);
  put_number(r, 1, 5, id);
  for (int s = 0; s < 12; ++s) put_right(r, 6 + 7 * s, 7, rates.rates[s]);
  put(r, 174, 21, rates.time_lost);
  return r;
}

std::string achieve_record(int id, const std::array<std::string, 35>& dates) {
  std::string r = blank_record(220);
  put_number(r, 1, 5, id);
  for (int k = 0; k < 35; ++k) put(r, 6 + 6 * k, 6, dates[k]);
  return r;
}

std::string teams_record(const std::array<std::string, 15>& names) {
  std::string r = blank_record(215);
  for (int t = 0; t < 15; ++t) put(r, 1 + 14 * t, 14, names[t]);
  return r;
}

void write_department(const fs::path& dir, const Department& d) {
  fs::create_directories(dir);
  const std::size_t n = d.members.size();
  FileSet files;  // no file is replaced until every one is written

  std::string data01;
  data01.reserve(n * 510);
  for (const Member& m : d.members) data01 += person_record(m);
  files.add(dir / "DATA01.DAT", data01);

  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return d.members[a].id < d.members[b].id; });
  std::string idx;
  idx.reserve(n * 13);
  for (std::size_t i : order) idx += index_record(d.members[i].id, i + 1);
  files.add(dir / "DATA01.IDX", idx);
  files.add(dir / "EODCTL.DAT", control_record(static_cast<float>(n)));

  files.add(dir / "DATA00.DAT", params_record(d.params));

  const Activity none{};
  std::string data02;
  data02.reserve(n * 12 * 515);
  for (std::size_t i = 0; i < n; ++i) {
    for (const std::string& r :
         activity_records(d.members[i].id, i < d.activity.size() ? d.activity[i] : none))
      data02 += r;
  }
  files.add(dir / "DATA02.DAT", data02);

  const std::array<std::string, 35> not_reached{};
  std::string data03;
  data03.reserve(n * 220);
  for (std::size_t i = 0; i < n; ++i)
    data03 += achieve_record(d.members[i].id,
                             i < d.achievements.size() ? d.achievements[i] : not_reached);
  files.add(dir / "DATA03.DAT", data03);

  files.add(dir / "DATA04.DAT", teams_record(d.team_names));

  const Rates blank{};
  std::string data05;
  data05.reserve(n * 200);
  for (std::size_t i = 0; i < n; ++i)
    data05 += rates_record(d.members[i].id, i < d.rates.size() ? d.rates[i] : blank);
  files.add(dir / "DATA05.DAT", data05);
  files.commit();
}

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

FileSet::~FileSet() {
  for (const Pending& p : pending_) ::unlink(p.temporary.c_str());
}

void FileSet::add(const fs::path& file, std::string_view bytes) {
  std::string temporary = file.string() + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) cannot_write(file, errno);
  pending_.push_back({file, temporary});
  const mode_t mask = ::umask(0);  // made 0600; it gets the mode of any new file
  ::umask(mask);
  int error = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  if (error == 0) error = platform::write_all(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error) cannot_write(file, error);
}

void FileSet::commit() {
  // A directory at a name is the one thing a rename cannot replace: it is looked
  // for before the first rename, so that no file is put in place without the rest.
  for (const Pending& p : pending_) {
    struct stat st {};
    if (::lstat(p.file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) cannot_write(p.file, EISDIR);
  }
  while (!pending_.empty()) {
    const Pending& p = pending_.front();
    if (::rename(p.temporary.c_str(), p.file.c_str()) != 0) cannot_write(p.file, errno);
    pending_.erase(pending_.begin());
  }
}

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "trainrec-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  path_ = pattern;
  previous_ = fs::current_path();
  fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

bool ScratchDir::exists(const std::string& name) const { return fs::exists(path_ / name); }

std::string ScratchDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kit
