// Every data file of a department read against its layout, the problems told in
// plain words with the file and record number.
#include "tools/check/check.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "records/activity.h"
#include "records/department.h"
#include "records/files.h"
#include "records/layout.h"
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

using records::File;
using Checked = records::DepartmentFile;

// What an opened file's length tells: missing, a part record at its end, or no
// record 1 in a file of one record the reports need.
void check_length(Findings& f, const records::Department& d, File file) {
  const records::FileLayout& layout = records::layout_of(file);
  const std::string name(layout.name);
  const Checked& c = d[file];
  if (!c.present) {
    f.add(name + " missing", name + ": missing or unreadable");
    return;
  }
  if (c.part_bytes)
    f.add(name + " length", name + ": " + std::to_string(c.file.size_bytes()) +
                                " bytes is not a whole number of " + std::to_string(layout.length) +
                                "-byte records (" + std::to_string(c.file.count()) +
                                " records and " + std::to_string(c.part_bytes) + " bytes over)");
  if (layout.holds == records::Holds::FIRST_RECORD && c.file.count() == 0)
    f.add(name + " empty", name + ": record 1 is missing; the reports cannot do without it");
}

// The bytes of repetition i of a field of file in record r.
std::string_view at(std::string_view r, const records::Field& field, int i = 0) {
  return records::field_bytes(r, field, i);
}

// A field that must hold number text. what names the field in the message; kind,
// when given, groups the findings that are counted together (the 168 values of a
// record are one kind).
void check_number(Findings& f, File file, std::size_t record, std::string_view what,
                  std::string_view field, std::string_view kind = {}) {
  if (records::is_number_text(field)) return;
  const std::string name(records::file_name(file));
  f.add(name + " " + std::string(kind.empty() ? what : kind),
        name + " record " + std::to_string(record) + ": " + std::string(what) + " " +
            in_quotes(field) + " is not a number");
}

// The fields of a member's record that must hold number text, besides the ID and
// the team numbers, by the words a finding names them with.
struct NumberField {
  const records::Field& field;
  std::string_view what;
};
constexpr NumberField ADDRESS_NUMBERS[] = {
    {records::field(File::PERSONNEL, "zip"), "ZIP code"},
    {records::field(File::PERSONNEL, "area_code"), "telephone area code"},
    {records::field(File::PERSONNEL, "exchange"), "telephone exchange"},
    {records::field(File::PERSONNEL, "line_number"), "telephone number"},
    {records::field(File::PERSONNEL, "ssn1"), "social security number"},
    {records::field(File::PERSONNEL, "ssn2"), "social security number"},
    {records::field(File::PERSONNEL, "ssn3"), "social security number"},
};
constexpr NumberField DATE_NUMBERS[] = {
    {records::field(File::PERSONNEL, "date"), "date"},
    {records::field(File::PERSONNEL, "degree_date"), "degree date"},
};

// The department as the checks of the other files need it: the members' IDs by
// record number (ids[0] unused).
struct Members {
  const Checked& data01;
  std::size_t count = 0;
  std::vector<float> ids;
};

Members check_members(Findings& f, const Checked& data01) {
  constexpr const records::Field &ID = records::field(File::PERSONNEL, "id"),
                                 &TEAM = records::field(File::PERSONNEL, "team");
  Members m{data01, data01.present ? data01.file.count() : 0, {}};
  m.ids.assign(m.count + 1, 0);
  for (std::size_t p = 1; p <= m.count; ++p) {
    std::string_view r = data01.file.record(p);
    check_number(f, File::PERSONNEL, p, "ID", at(r, ID));
    m.ids[p] = records::number_text(at(r, ID));
    if (m.ids[p] < ID.least && !records::deleted_member(r))
      f.add("DATA01.DAT ID", "DATA01.DAT record " + std::to_string(p) + ": the ID " +
                                 in_quotes(at(r, ID)) + " is not 1 to 99999");
    for (const NumberField& n : ADDRESS_NUMBERS)
      check_number(f, File::PERSONNEL, p, n.what, at(r, n.field));
    for (int t = 0; t < TEAM.count; ++t) {
      std::string_view team = at(r, TEAM, t);
      check_number(f, File::PERSONNEL, p, "team number", team);
      float number = records::number_text(team);
      if (records::is_number_text(team) && (number < TEAM.least || number > TEAM.most))
        f.add("DATA01.DAT team range", "DATA01.DAT record " + std::to_string(p) + ": team number " +
                                           in_quotes(team) + " is not 1 to 15");
    }
    for (const NumberField& n : DATE_NUMBERS)
      for (int d = 0; d < n.field.count; ++d)
        check_number(f, File::PERSONNEL, p, n.what, at(r, n.field, d));
  }
  return m;
}

// The index, and the entry count of the control record that goes with it.
void check_index(Findings& f, const Members& members, const Checked& idx, const Checked& eodctl) {
  if (!idx.present) return;
  constexpr const records::Field &KEY = records::field(File::INDEX, "id_key"),
                                 &RECORD = records::field(File::INDEX, "record");
  std::vector<bool> listed(members.count + 1, false);
  records::IndexEntry entry, previous;
  for (std::size_t e = 1; e <= idx.file.count(); ++e) {
    records::read_index(idx.file, e, entry);
    std::string_view r = idx.file.record(e);
    std::string at_entry = "DATA01.IDX entry " + std::to_string(e) + ": ";
    check_number(f, File::INDEX, e, "ID", at(r, KEY));
    check_number(f, File::INDEX, e, "record number", at(r, RECORD));
    if (e > 1 && entry.key <= previous.key) {
      std::string why = entry.key == previous.key ? " is listed twice"
                                                  : " comes after " + in_quotes(previous.key) +
                                                        ": the index is out of order";
      f.add("DATA01.IDX order", at_entry + "the ID " + in_quotes(entry.key) + why);
    }
    if (entry.record < 1 || entry.record > members.count) {
      f.add("DATA01.IDX range", at_entry + "record number " + in_quotes(at(r, RECORD)) +
                                    " is beyond DATA01.DAT, which holds " +
                                    std::to_string(members.count) + " records");
    } else {
      listed[entry.record] = true;
      if (records::id_key(members.ids[entry.record]) != entry.key)
        f.add("DATA01.IDX id", at_entry + "the ID " + in_quotes(entry.key) + " names record " +
                                   std::to_string(entry.record) + ", whose ID is " +
                                   in_quotes(at(members.data01.file.record(entry.record),
                                                records::field(File::PERSONNEL, "id"))));
    }
    previous = entry;
  }
  // A deleted member the index leaves out is one no report would list anyway (an
  // import leaves out a deleted member whose ID a listed member took over).
  for (std::size_t p = 1; p <= members.count; ++p)
    if (!listed[p] && !records::deleted_member(members.data01.file.record(p)))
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
  constexpr const records::Field &ID = records::field(File::ACTIVITY, "id"),
                                 &HOURS = records::field(File::ACTIVITY, "hours");
  // The number no report uses between the ID and the values.
  constexpr const records::Field& UNUSED = records::field(File::ACTIVITY, "unused_number");
  const std::string unused = "bytes " + records::bytes_text(UNUSED);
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
    const std::size_t offset = (n - 1) % 12;
    if (std::none_of(records::LEVEL_RECORDS.begin(), records::LEVEL_RECORDS.end(),
                     [&](const records::LevelRecord& l) { return l.offset == offset; }))
      continue;  // records no report reads
    std::string_view r = data02.file.record(n);
    std::size_t p = (n - 1) / 12 + 1;
    if (offset == 0) {
      check_number(f, File::ACTIVITY, n, "ID", at(r, ID));
      if (p <= members.count && records::activity_id(r) != members.ids[p])
        f.add("DATA02.DAT id", "DATA02.DAT record " + std::to_string(n) + ": the group of " +
                                   "the member at DATA01.DAT record " + std::to_string(p) +
                                   " carries the ID " + in_quotes(at(r, ID)) + ", the member " +
                                   in_quotes(at(members.data01.file.record(p),
                                                records::field(File::PERSONNEL, "id"))));
    }
    check_number(f, File::ACTIVITY, n, unused, at(r, UNUSED));
    for (int k = 0; k < HOURS.count; ++k) {
      std::string_view v = at(r, HOURS, k);
      if (records::digit_tenths(v.data()) >= 0) continue;
      check_number(f, File::ACTIVITY, n, "value " + std::to_string(k + 1), v, "value");
    }
  }
}

// A file of one record a member holds as many records as DATA01.DAT.
void check_one_a_member(Findings& f, File file, const Checked& c, const Members& members) {
  const std::string name(records::file_name(file));
  if (c.file.count() != members.count)
    f.add(name + " count", name + ": " + std::to_string(c.file.count()) +
                               " records, but DATA01.DAT holds " + std::to_string(members.count));
}

// Achievement dates: one record a member.
void check_achievements(Findings& f, const Members& members, const Checked& data03) {
  if (!data03.present) return;
  constexpr const records::Field &ID = records::field(File::ACHIEVEMENTS, "id"),
                                 &DATES = records::field(File::ACHIEVEMENTS, "date");
  check_one_a_member(f, File::ACHIEVEMENTS, data03, members);
  for (std::size_t n = 1; n <= data03.file.count(); ++n) {
    std::string_view r = data03.file.record(n);
    check_number(f, File::ACHIEVEMENTS, n, "ID", at(r, ID));
    for (int k = 0; k < DATES.count; ++k)
      check_number(f, File::ACHIEVEMENTS, n, "date of level " + std::to_string(k + 1),
                   at(r, DATES, k), "date");
  }
}

// Rates: one record a member.
void check_rates(Findings& f, const Members& members, const Checked& data05) {
  if (!data05.present) return;
  constexpr const records::Field &ID = records::field(File::RATES, "id"),
                                 &RATES = records::field(File::RATES, "rate"),
                                 &FURTHER = records::field(File::RATES, "further");
  check_one_a_member(f, File::RATES, data05, members);
  for (std::size_t n = 1; n <= data05.file.count(); ++n) {
    std::string_view r = data05.file.record(n);
    check_number(f, File::RATES, n, "ID", at(r, ID));
    for (int s = 0; s < RATES.count; ++s) check_number(f, File::RATES, n, "rate", at(r, RATES, s));
    for (int s = 0; s < FURTHER.count; ++s)
      check_number(f, File::RATES, n, "further number", at(r, FURTHER, s));
  }
}

// Every file of the department; the number of members for the closing line.
std::size_t check_files(Findings& f, const fs::path& dir) {
  const records::Department d = records::open_department(dir);
  // The members and their index first; DATA00.DAT and DATA04.DAT hold one record
  // of text each: their length is all there is to check.
  for (File file : {File::PERSONNEL, File::INDEX, File::CONTROL, File::PARAMS, File::ACTIVITY,
                    File::ACHIEVEMENTS, File::TEAMS, File::RATES})
    check_length(f, d, file);

  const Members members = check_members(f, d[File::PERSONNEL]);
  check_index(f, members, d[File::INDEX], d[File::CONTROL]);
  check_activity(f, members, d[File::ACTIVITY]);
  check_achievements(f, members, d[File::ACHIEVEMENTS]);
  check_rates(f, members, d[File::RATES]);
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
