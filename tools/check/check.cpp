// Every data file of a department read against its layout, the problems told in
// plain words with the file and record number.
#include "tools/check/check.h"

#include <cstdint>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "records/activity.h"
#include "records/files.h"
#include "records/params.h"
#include "records/person.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

// Collects the problems; a kind of problem found many times is shown a few times
// and then counted, so that a file of garbage costs no more than a few lines.
class Findings {
 public:
  static constexpr int SHOWN = 10;
  void add(const std::string& kind, const std::string& text) {
    int& seen = counts_[kind];
    if (++seen <= SHOWN) lines_.push_back(text);
    ++total_;
  }
  int total() const { return total_; }
  // The lines shown, then a line for each kind that was cut short.
  std::vector<std::string> lines() const {
    std::vector<std::string> all = lines_;
    for (const auto& [kind, count] : counts_)
      if (count > SHOWN)
        all.push_back("... and " + std::to_string(count - SHOWN) + " more of the kind (" + kind +
                      ")");
    return all;
  }

 private:
  std::map<std::string, int> counts_;
  std::vector<std::string> lines_;
  int total_ = 0;
};

// Bytes from the files as they can be shown on any terminal: every byte that is
// not printable ASCII as \xNN, so an escape sequence in a record shows as text
// and never acts on the terminal.
std::string shown(std::string_view s) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127 && b != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += HEX[b >> 4];
      out += HEX[b & 15];
    }
  }
  return out;
}

std::string in_quotes(std::string_view s) { return "\"" + shown(s) + "\""; }

struct Checked {
  records::RandomFile file;
  bool present = false;
};

// Opens a file and checks that its length is whole records.
Checked open_checked(Findings& f, const fs::path& dir, const char* name, std::size_t length,
                     bool needs_first) {
  Checked c;
  std::string path = (dir / name).string();
  if (!c.file.open(path, length)) {
    f.add(std::string(name) + " missing", std::string(name) + ": missing or unreadable");
    return c;
  }
  c.present = true;
  std::size_t left = c.file.size_bytes() % length;
  if (left)
    f.add(std::string(name) + " length",
          std::string(name) + ": " + std::to_string(c.file.size_bytes()) +
              " bytes is not a whole number of " + std::to_string(length) + "-byte records (" +
              std::to_string(c.file.count()) + " records and " + std::to_string(left) +
              " bytes over)");
  if (needs_first && c.file.count() == 0)
    f.add(std::string(name) + " empty",
          std::string(name) + ": record 1 is missing; the reports cannot do without it");
  return c;
}

// what names the field in the message; kind, when given, groups the findings
// that are counted together (the 168 values of a record are one kind).
void check_number(Findings& f, const char* file, std::size_t record, std::string_view what,
                  std::string_view field, std::string_view kind = {}) {
  if (!records::is_number_text(field))
    f.add(std::string(file) + " " + std::string(kind.empty() ? what : kind),
          std::string(file) + " record " + std::to_string(record) + ": " + std::string(what) + " " +
              in_quotes(field) + " is not a number");
}

// The department as the checks of the other files need it: the members' IDs by
// record number (ids[0] unused).
struct Members {
  const Checked& data01;
  std::size_t count = 0;
  std::vector<float> ids;
};

Members check_members(Findings& f, const Checked& data01) {
  Members m{data01, data01.present ? data01.file.count() : 0, {}};
  m.ids.assign(m.count + 1, 0);
  for (std::size_t p = 1; p <= m.count; ++p) {
    std::string_view r = data01.file.record(p);
    auto field = [&](int from, int width) { return r.substr(from - 1, width); };
    check_number(f, "DATA01.DAT", p, "ID", field(1, 5));
    m.ids[p] = records::number_text(field(1, 5));
    if (m.ids[p] < 1 && !records::deleted_member(r))
      f.add("DATA01.DAT ID", "DATA01.DAT record " + std::to_string(p) + ": the ID " +
                                 in_quotes(field(1, 5)) + " is not 1 to 99999");
    check_number(f, "DATA01.DAT", p, "ZIP code", field(75, 5));
    check_number(f, "DATA01.DAT", p, "telephone area code", field(80, 3));
    check_number(f, "DATA01.DAT", p, "telephone exchange", field(83, 3));
    check_number(f, "DATA01.DAT", p, "telephone number", field(86, 4));
    check_number(f, "DATA01.DAT", p, "social security number", field(90, 3));
    check_number(f, "DATA01.DAT", p, "social security number", field(93, 2));
    check_number(f, "DATA01.DAT", p, "social security number", field(95, 4));
    for (int t = 0; t < 6; ++t) {
      std::string_view team = field(228 + 2 * t, 2);
      check_number(f, "DATA01.DAT", p, "team number", team);
      float number = records::number_text(team);
      if (records::is_number_text(team) && (number < 0 || number > 15))
        f.add("DATA01.DAT team range", "DATA01.DAT record " + std::to_string(p) + ": team number " +
                                           in_quotes(team) + " is not 1 to 15");
    }
    for (int d = 0; d < 8; ++d) check_number(f, "DATA01.DAT", p, "date", field(293 + 6 * d, 6));
    check_number(f, "DATA01.DAT", p, "degree date", field(368, 6));
  }
  return m;
}

// The index, and the entry count of the control record that goes with it.
void check_index(Findings& f, const Members& members, const Checked& idx, const Checked& eodctl) {
  if (!idx.present) return;
  std::vector<bool> listed(members.count + 1, false);
  records::IndexEntry entry, previous;
  for (std::size_t e = 1; e <= idx.file.count(); ++e) {
    records::read_index(idx.file, e, entry);
    std::string_view r = idx.file.record(e);
    std::string at = "DATA01.IDX entry " + std::to_string(e) + ": ";
    check_number(f, "DATA01.IDX", e, "ID", r.substr(0, 5));
    check_number(f, "DATA01.IDX", e, "record number", r.substr(5, 6));
    if (e > 1 && entry.key <= previous.key) {
      std::string why = entry.key == previous.key ? " is listed twice"
                                                  : " comes after " + in_quotes(previous.key) +
                                                        ": the index is out of order";
      f.add("DATA01.IDX order", at + "the ID " + in_quotes(entry.key) + why);
    }
    if (entry.record < 1 || entry.record > members.count) {
      f.add("DATA01.IDX range", at + "record number " + in_quotes(r.substr(5, 6)) +
                                    " is beyond DATA01.DAT, which holds " +
                                    std::to_string(members.count) + " records");
    } else {
      listed[entry.record] = true;
      if (records::id_key(members.ids[entry.record]) != entry.key)
        f.add("DATA01.IDX id",
              at + "the ID " + in_quotes(entry.key) + " names record " +
                  std::to_string(entry.record) + ", whose ID is " +
                  in_quotes(members.data01.file.record(entry.record).substr(0, 5)));
    }
    previous = entry;
  }
  for (std::size_t p = 1; p <= members.count; ++p)
    if (!listed[p])
      f.add("DATA01.IDX unlisted", "DATA01.DAT record " + std::to_string(p) +
                                       ": not in DATA01.IDX, so no report lists it");
  if (eodctl.present && eodctl.file.count() > 0) {
    int16_t count = records::entry_count(eodctl.file);
    if (static_cast<std::size_t>(count) != idx.file.count())
      f.add("EODCTL count", "EODCTL.DAT record 1: the entry count is " + std::to_string(count) +
                                " but DATA01.IDX holds " + std::to_string(idx.file.count()) +
                                " entries");
  }
}

// The activity: twelve records a member, the values the reports read.
void check_activity(Findings& f, const Members& members, const Checked& data02) {
  if (!data02.present) return;
  std::size_t records02 = data02.file.count();
  if (records02 != 12 * members.count)
    f.add("DATA02.DAT count", "DATA02.DAT: " + std::to_string(records02) + " records, but the " +
                                  std::to_string(members.count) + " members of DATA01.DAT need " +
                                  std::to_string(12 * members.count));
  if (records02 % 12)
    f.add("DATA02.DAT short group", "DATA02.DAT: the last group (member at record " +
                                        std::to_string(records02 / 12 + 1) + ") has only " +
                                        std::to_string(records02 % 12) + " of its 12 records");
  for (std::size_t n = 1; n <= records02; ++n) {
    int offset = static_cast<int>((n - 1) % 12);
    if (offset % 4 >= 2) continue;  // records no report reads
    std::string_view r = data02.file.record(n);
    std::size_t p = (n - 1) / 12 + 1;
    if (offset == 0) {
      check_number(f, "DATA02.DAT", n, "ID", r.substr(0, 5));
      if (p <= members.count && records::number_text(r.substr(0, 5)) != members.ids[p])
        f.add("DATA02.DAT id", "DATA02.DAT record " + std::to_string(n) + ": the group of " +
                                   "the member at DATA01.DAT record " + std::to_string(p) +
                                   " carries the ID " + in_quotes(r.substr(0, 5)) +
                                   ", the member " +
                                   in_quotes(members.data01.file.record(p).substr(0, 5)));
    }
    check_number(f, "DATA02.DAT", n, "bytes 6-7", r.substr(5, 2));
    for (int k = 0; k < records::VALUES_PER_RECORD; ++k) {
      std::string_view v = r.substr(7 + 3 * k, 3);
      if (v[0] >= '0' && v[0] <= '9' && v[1] >= '0' && v[1] <= '9' && v[2] >= '0' && v[2] <= '9')
        continue;
      check_number(f, "DATA02.DAT", n, "value " + std::to_string(k + 1), v, "value");
    }
  }
}

// A file of one record a member holds as many records as DATA01.DAT.
void check_one_a_member(Findings& f, const std::string& name, const Checked& file,
                        const Members& members) {
  if (file.file.count() != members.count)
    f.add(name + " count", name + ": " + std::to_string(file.file.count()) +
                               " records, but DATA01.DAT holds " + std::to_string(members.count));
}

// Achievement dates: one record a member.
void check_achievements(Findings& f, const Members& members, const Checked& data03) {
  if (!data03.present) return;
  check_one_a_member(f, "DATA03.DAT", data03, members);
  for (std::size_t n = 1; n <= data03.file.count(); ++n) {
    std::string_view r = data03.file.record(n);
    check_number(f, "DATA03.DAT", n, "ID", r.substr(0, 5));
    for (int k = 0; k < 35; ++k)
      check_number(f, "DATA03.DAT", n, "date of level " + std::to_string(k + 1),
                   r.substr(5 + 6 * k, 6), "date");
  }
}

// Rates: one record a member.
void check_rates(Findings& f, const Members& members, const Checked& data05) {
  if (!data05.present) return;
  check_one_a_member(f, "DATA05.DAT", data05, members);
  for (std::size_t n = 1; n <= data05.file.count(); ++n) {
    std::string_view r = data05.file.record(n);
    check_number(f, "DATA05.DAT", n, "ID", r.substr(0, 5));
    for (int s = 0; s < 24; ++s)
      check_number(f, "DATA05.DAT", n, s < 12 ? "rate" : "further number", r.substr(5 + 7 * s, 7));
  }
}

// Every file of the department; the number of members for the closing line.
std::size_t check_files(Findings& f, const fs::path& dir) {
  Checked data01 = open_checked(f, dir, "DATA01.DAT", records::PERSON_LENGTH, false);
  Checked idx = open_checked(f, dir, "DATA01.IDX", records::INDEX_LENGTH, false);
  Checked eodctl = open_checked(f, dir, "EODCTL.DAT", records::CONTROL_LENGTH, true);
  // DATA00.DAT and DATA04.DAT hold one record of text each: their length is all
  // there is to check.
  open_checked(f, dir, "DATA00.DAT", records::PARAMS_LENGTH, true);
  Checked data02 = open_checked(f, dir, "DATA02.DAT", records::ACTIVITY_LENGTH, false);
  Checked data03 = open_checked(f, dir, "DATA03.DAT", 220, false);
  open_checked(f, dir, "DATA04.DAT", 215, true);
  Checked data05 = open_checked(f, dir, "DATA05.DAT", records::RATES_LENGTH, false);

  const Members members = check_members(f, data01);
  check_index(f, members, idx, eodctl);
  check_activity(f, members, data02);
  check_achievements(f, members, data03);
  check_rates(f, members, data05);
  return members.count;
}

}  // namespace

std::string shown_bytes(std::string_view bytes) { return shown(bytes); }

std::string no_directory(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return {};
  return shown(dir.string()) + (fs::exists(dir, ec) ? ": not a directory" : ": no such directory");
}

CheckReport check_report(const fs::path& dir) {
  Findings f;
  CheckReport report;
  report.members = check_files(f, dir);
  report.lines = f.lines();
  report.problems = f.total();
  return report;
}

std::string lookup_failure(const records::RandomFile& idx, const records::RandomFile& eodctl,
                           std::string_view them) {
  if (!idx.is_open()) return "DATA01.IDX is missing or unreadable";
  if (!eodctl.is_open() || eodctl.count() == 0) return "EODCTL.DAT is missing or holds no record";
  const int16_t count = records::entry_count(eodctl);
  if (count <= 0) {
    // As stored: 0, a negative number, or no number at all.
    std::ostringstream shown;
    shown << records::read_control(eodctl)[0];
    return "the entry count in EODCTL.DAT is " + shown.str();
  }
  if (static_cast<std::size_t>(count) != idx.count())
    return "the entry count in EODCTL.DAT is " + std::to_string(count) + " but DATA01.IDX holds " +
           std::to_string(idx.count()) + " entries";
  return "DATA01.IDX does not list " + std::string(them) + ", or is out of order";
}

std::vector<std::string> check_department(const fs::path& dir) {
  if (std::string missing = no_directory(dir); !missing.empty()) return {missing};
  return check_report(dir).lines;
}

}  // namespace trainrec
