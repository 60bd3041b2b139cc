// The table of fields against the files it describes: every field of every file
// written with a value of its own (through the table's writer) reads back as that
// value through the report routines and through the export; the bytes no routine
// reads change nothing either reads; the export's columns are exactly the fields
// of the table; and a value laid out in each kind's form.
#include "records/layout.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "members.h"
#include "records/achieve.h"
#include "records/activity.h"
#include "records/department.h"
#include "records/params.h"
#include "records/person.h"
#include "tools/export/export.h"
#include "tools/kit/kit.h"

namespace {

using records::Field;
using records::File;
using records::Kind;

// A repetition of a field.
struct At {
  const Field* field;
  int i;
  bool operator<(const At& o) const { return field != o.field ? field < o.field : i < o.i; }
};
std::string named(const At& at) {
  return std::string(records::file_name(at.field->file)) + " " +
         records::field_name(*at.field, at.i);
}

// What was written at a field: its bytes, and the value a reader should find.
struct Value {
  std::string bytes;               // as the field holds them
  double number = 0;               // the value of a number, a date kept as a number, a single
  std::string text;                // the export's text of it: a text without its fill, a code
  std::optional<std::string> iso;  // the ISO date of a date
};

// A value of the field's kind that no other field holds: n counts the fields.
Value value_of(const Field& f, int n) {
  Value v;
  auto digits = [&](long value) {
    std::string s = std::to_string(value);
    return std::string(f.width - s.size(),
                       f.kind == Kind::NUMBER || f.kind == Kind::KEY ? ' ' : '0') +
           s;
  };
  const long most = static_cast<long>(std::pow(10, std::min(f.width, 5))) - 1;
  switch (f.kind) {
    case Kind::TEXT: {
      // No blank to fill with and no D, which marks a deleted member.
      static const std::string LETTERS = "ABCEFGHJKLMNPQRSTUVWXYZ0123456789";
      for (int k = 0; k < f.width; ++k) v.bytes += LETTERS[(n + k) % LETTERS.size()];
      v.text = v.bytes;
      return v;
    }
    case Kind::YES_NO:
      v.bytes = v.text = n % 2 ? "Y" : "N";
      return v;
    case Kind::KEY:
    case Kind::NUMBER:
    case Kind::ZERO_FILLED:
    case Kind::CODE: {
      const long number = 1 + (37L * n) % most;
      v.bytes = digits(number);
      v.number = static_cast<double>(number);
      v.text = f.kind == Kind::CODE ? v.bytes : std::to_string(number);
      if (f.kind == Kind::KEY) v.text = v.bytes;  // the key as it stands
      return v;
    }
    case Kind::DECIMAL: {
      const std::string text = std::to_string(1 + n % 90) + ".25";
      v.bytes = std::string(f.width - text.size(), ' ') + text;
      v.number = std::stod(text);
      return v;
    }
    case Kind::TENTHS: {
      const long tenths = 1 + (37L * n) % 999;
      v.bytes = digits(tenths);
      v.number = records::HOURS_OF_TENTHS[tenths];
      return v;
    }
    case Kind::DATE:
    case Kind::NUMBER_DATE: {
      const int month = 1 + n % 12, day = 1 + n % 28, year = 50 + n % 40;
      char six[32], iso[32];
      std::snprintf(six, sizeof six, "%02d%02d%02d", month, day, year);
      std::snprintf(iso, sizeof iso, "19%02d-%02d-%02d", year, month, day);
      v.bytes = v.text = six;
      v.number = std::stod(six);
      v.iso = iso;
      return v;
    }
    case Kind::SINGLE: {
      v.number = n + 0.5;
      unsigned char bytes[4];
      records::float_to_single(static_cast<float>(v.number), bytes);
      v.bytes.assign(reinterpret_cast<const char*>(bytes), 4);
      return v;
    }
    case Kind::UNREAD:
      break;
  }
  v.bytes = std::string(f.width, '\x7f');
  return v;
}

// A department of one member with a value of its own at every field of every
// file: record 1 of each file, and of DATA02.DAT the member's first record (its
// level I, categories 1-14). With junk, the bytes no routine reads (and the
// fields no report uses) hold junk too.
std::map<At, Value> write_department(bool junk) {
  kit::Department d;
  d.members.push_back(test_members::member(10, "ADAMS, SUE"));
  kit::write_department(".", d);
  std::map<At, Value> written;
  int n = 0;
  for (const records::FileLayout& l : records::DEPARTMENT_FILES) {
    std::string bytes = command::read(std::string(l.name));
    std::span<char> record(bytes.data(), l.length);
    for (const Field& f : records::fields_of(l.file)) {
      for (int i = 0; i < f.count; ++i) {
        const bool unused = f.kind == Kind::UNREAD || !f.exported;
        const Value v = value_of(f, ++n);
        if (unused && !junk) continue;
        records::put_field(record, f, i, v.bytes);
        if (!unused) written[{&f, i}] = v;
      }
    }
    kit::write_bytes(std::string(l.name), bytes);
  }
  return written;
}

// How the report routines read each field: its value at repetition i as text
// (a text field whole, a number as the shortest decimal of its float).
struct Read {
  records::PersonRecord person;
  records::IndexEntry entry;
  std::string activity;
  records::RecordHours hours{};
  records::AchieveRecord achieve;
  records::TeamsRecord teams;
  records::ParamsRecord params;
  records::RatesRecord rates;
  std::array<float, 10> control{};

  explicit Read(const records::Department& d) {
    EXPECT_FALSE(records::read_person(d.file(File::PERSONNEL), 1, person));
    records::unpack_person(person);
    EXPECT_TRUE(records::read_index(d.file(File::INDEX), 1, entry));
    activity = d.file(File::ACTIVITY).record(1);
    records::slot_hours(activity, 1, 12, hours);
    EXPECT_FALSE(records::read_achieve(d.file(File::ACHIEVEMENTS), 1, achieve));
    EXPECT_FALSE(records::read_teams(d.file(File::TEAMS), 1, teams));
    EXPECT_FALSE(records::read_params(d.file(File::PARAMS), 1, params));
    EXPECT_FALSE(records::read_rates(d.file(File::RATES), 1, rates));
    control = records::read_control(d.file(File::CONTROL));
  }
};
using Reader = std::function<std::string(const Read&, int)>;
std::string number(double v) { return std::to_string(v); }
Reader text(std::string records::PersonRecord::*m) {
  return [m](const Read& r, int) { return r.person.*m; };
}
Reader value(float records::PersonRecord::*m) {
  return [m](const Read& r, int) { return number(r.person.*m); };
}

// The report routines' reading of each field, by file and name; a field no report
// reads (the ID of a rate record, its further numbers) has none.
const std::map<std::pair<File, std::string>, Reader>& readers() {
  using P = records::PersonRecord;
  static const std::map<std::pair<File, std::string>, Reader> all = {
      {{File::PERSONNEL, "id"}, value(&P::id)},
      {{File::PERSONNEL, "name"}, text(&P::name)},
      {{File::PERSONNEL, "street"}, text(&P::street)},
      {{File::PERSONNEL, "city"}, text(&P::city)},
      {{File::PERSONNEL, "state"}, text(&P::state)},
      {{File::PERSONNEL, "zip"}, value(&P::zip)},
      {{File::PERSONNEL, "area_code"}, value(&P::area_code)},
      {{File::PERSONNEL, "exchange"}, value(&P::exchange)},
      {{File::PERSONNEL, "line_number"}, value(&P::line_number)},
      {{File::PERSONNEL, "ssn1"}, value(&P::ssn1)},
      {{File::PERSONNEL, "ssn2"}, value(&P::ssn2)},
      {{File::PERSONNEL, "ssn3"}, value(&P::ssn3)},
      {{File::PERSONNEL, "birth_date"}, text(&P::birth_date)},
      {{File::PERSONNEL, "licence"}, text(&P::licence)},
      {{File::PERSONNEL, "inventory"}, value(&P::inventory)},
      {{File::PERSONNEL, "height"}, value(&P::height)},
      {{File::PERSONNEL, "weight"}, value(&P::weight)},
      {{File::PERSONNEL, "eyes"}, text(&P::eyes)},
      {{File::PERSONNEL, "hair"}, text(&P::hair)},
      {{File::PERSONNEL, "race"}, text(&P::race)},
      {{File::PERSONNEL, "religion"}, text(&P::religion)},
      {{File::PERSONNEL, "id_marks"}, text(&P::id_marks)},
      {{File::PERSONNEL, "rank"}, text(&P::rank)},
      {{File::PERSONNEL, "shift"}, text(&P::assignment)},
      {{File::PERSONNEL, "superior"}, text(&P::superior)},
      {{File::PERSONNEL, "service_date"}, text(&P::service_date)},
      {{File::PERSONNEL, "appointed_date"}, text(&P::appointed_date)},
      {{File::PERSONNEL, "cert_level"}, text(&P::cert_level)},
      {{File::PERSONNEL, "cert_expires"}, text(&P::cert_expires)},
      {{File::PERSONNEL, "ems_level"}, text(&P::ems_level)},
      {{File::PERSONNEL, "ems_expires"}, text(&P::ems_expires)},
      {{File::PERSONNEL, "manual_issued"}, text(&P::manual_issued)},
      {{File::PERSONNEL, "manual_date"}, text(&P::manual_date)},
      {{File::PERSONNEL, "team"}, [](const Read& r, int i) { return number(r.person.teams[i]); }},
      {{File::PERSONNEL, "mcs1_done"}, text(&P::mcs1_done)},
      {{File::PERSONNEL, "mcs2_done"}, text(&P::mcs2_done)},
      {{File::PERSONNEL, "past_departments"}, text(&P::past_departments)},
      {{File::PERSONNEL, "date"}, [](const Read& r, int i) { return number(r.person.dates[i]); }},
      {{File::PERSONNEL, "degree"}, text(&P::degree)},
      {{File::PERSONNEL, "degree_type"}, text(&P::degree_type)},
      {{File::PERSONNEL, "college"}, text(&P::college)},
      {{File::PERSONNEL, "degree_date"}, value(&P::degree_date)},
      {{File::PERSONNEL, "skills"}, text(&P::skills)},
      {{File::PERSONNEL, "goals"}, text(&P::goals)},
      {{File::PERSONNEL, "preferred"}, text(&P::preferred)},
      {{File::PERSONNEL, "status"}, text(&P::status)},
      {{File::PERSONNEL, "ems_number"}, text(&P::ems_number)},
      {{File::PERSONNEL, "seniority"}, text(&P::seniority)},
      {{File::INDEX, "id_key"}, [](const Read& r, int) { return r.entry.key; }},
      {{File::INDEX, "record"},
       [](const Read& r, int) { return number(static_cast<double>(r.entry.record)); }},
      {{File::ACTIVITY, "id"},
       [](const Read& r, int) { return number(records::activity_id(r.activity)); }},
      {{File::ACTIVITY, "hours"}, [](const Read& r, int k) { return number(r.hours[k]); }},
      {{File::ACHIEVEMENTS, "id"}, [](const Read& r, int) { return number(r.achieve.id); }},
      {{File::ACHIEVEMENTS, "date"},
       [](const Read& r, int k) { return number(r.achieve.date_of_level(k + 1)); }},
      {{File::TEAMS, "name"}, [](const Read& r, int t) { return r.teams.name_of(t + 1); }},
      {{File::PARAMS, "date caption"}, [](const Read& r, int i) { return r.params.captions[i]; }},
      {{File::PARAMS, "category"}, [](const Read& r, int c) { return r.params.categories[c]; }},
      {{File::PARAMS, "evaluation"},
       [](const Read& r, int i) { return i == 0 ? r.params.mcs1 : r.params.mcs2; }},
      {{File::RATES, "rate"}, [](const Read& r, int s) { return number(r.rates.rates[s]); }},
      {{File::RATES, "time_lost"}, [](const Read& r, int) { return r.rates.time_lost; }},
      {{File::CONTROL, "value_1"}, [](const Read& r, int) { return number(r.control[0]); }},
      {{File::CONTROL, "value"}, [](const Read& r, int i) { return number(r.control[i + 1]); }},
  };
  return all;
}

// What a report routine should find at a field: its bytes as they stand, or the
// number of a number.
std::string expected_read(const Field& f, const Value& v) {
  switch (f.kind) {
    case Kind::TEXT:
    case Kind::KEY:
    case Kind::DATE:
    case Kind::YES_NO:
      return v.bytes;
    default:
      return number(static_cast<float>(v.number));
  }
}

// The rows of a query, each value as SQLite gives it as text ("NULL" for NULL)
// and the values of a row joined by "|".
std::vector<std::string> rows(sqlite3* db, const std::string& sql) {
  std::vector<std::string> out;
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
      << sql << ": " << sqlite3_errmsg(db);
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      const unsigned char* t = sqlite3_column_text(stmt, c);
      row += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
    out.push_back(row);
  }
  sqlite3_finalize(stmt);
  return out;
}

// The export's row of a field's repetition and its column (a select list), for
// the one member of the department.
std::string export_query(const At& at, const std::string& columns) {
  const Field& f = *at.field;
  const std::string i = std::to_string(at.i + 1);
  if (f.file == File::PERSONNEL || &f == &records::field(File::RATES, "time_lost"))
    return "SELECT " + columns + " FROM members WHERE record = 1";
  switch (f.file) {
    case File::PERSONNEL:
      break;
    case File::INDEX:
      return "SELECT " + columns + " FROM department_index WHERE entry = 1";
    case File::CONTROL:
      return "SELECT " + columns + " FROM control";
    case File::PARAMS:
      return "SELECT " + columns + " FROM parameters WHERE kind = '" + std::string(f.name) +
             "' AND number = " + i;
    case File::TEAMS:
      return "SELECT " + columns + " FROM teams WHERE number = " + i;
    case File::ACHIEVEMENTS:
      return "SELECT " + columns + " FROM achievements WHERE record = 1" +
             (f.name == "date" ? " AND level = " + i : " LIMIT 1");
    case File::RATES:
      return "SELECT " + columns +
             " FROM rates WHERE record = 1 AND slot = " + (f.name == "id" ? "1" : i);
    case File::ACTIVITY:
      // Value k of the member's first record: month slot k / 14 + 1, level I,
      // category k % 14 + 1.
      return "SELECT " + columns + " FROM activity WHERE record = 1 AND level = 1" +
             (f.name == "hours" ? " AND slot = " + std::to_string(at.i / 14 + 1) +
                                      " AND category = " + std::to_string(at.i % 14 + 1)
                                : " LIMIT 1");
  }
  return {};
}

// The column a field's value stands in, in the export.
std::string export_column(const At& at) {
  const Field& f = *at.field;
  if (f.file == File::PERSONNEL || f.file == File::INDEX || f.file == File::CONTROL)
    return records::field_name(f, at.i);
  if (f.file == File::PARAMS) return "text";
  return std::string(f.name);
}

struct Exported {
  exporter::Database db;
  std::vector<std::string> skipped;
  std::string error;
  Exported() { EXPECT_TRUE(exporter::fill(db.handle(), ".", skipped, error, true)) << error; }
  std::vector<std::string> query(const std::string& sql) { return rows(db.handle(), sql); }
};

}  // namespace

TEST(Layout, EveryFieldReadsBackThroughTheReportRoutinesAndTheExport) {
  kit::ScratchDir dir;
  const std::map<At, Value> written = write_department(false);
  const records::Department d = records::open_department(".");
  const Read read(d);
  Exported x;

  std::set<std::pair<File, std::string>> read_by_reports;
  for (const auto& [at, v] : written) {
    const Field& f = *at.field;
    SCOPED_TRACE(named(at));
    // Through the report routines, unless no report reads the field.
    const auto reader = readers().find({f.file, std::string(f.name)});
    if (reader != readers().end()) {
      read_by_reports.insert(reader->first);
      EXPECT_EQ(reader->second(read, at.i), expected_read(f, v));
    } else {
      EXPECT_TRUE(f.file == File::RATES && (f.name == "id" || f.name == "further"))
          << "no report routine reads it";
    }
    // Through the export: a number as its value, a text as the reader gets it.
    const std::string column = export_column(at);
    const std::vector<std::string> got = x.query(export_query(at, column));
    ASSERT_EQ(got.size(), 1u);
    switch (f.kind) {
      case Kind::TEXT:
      case Kind::KEY:
      case Kind::CODE:
      case Kind::YES_NO:
        EXPECT_EQ(got[0], v.text);
        break;
      case Kind::DATE:
      case Kind::NUMBER_DATE: {
        EXPECT_EQ(got[0], v.text);
        const std::string iso = f.file == File::PERSONNEL ? column + "_iso" : "date_iso";
        EXPECT_EQ(x.query(export_query(at, iso)), std::vector<std::string>{*v.iso});
        break;
      }
      default:
        EXPECT_EQ(std::stod(got[0]), exporter::single_decimal(static_cast<float>(v.number)))
            << got[0];
    }
  }
  // Every reader the test knows is of a field of the table.
  EXPECT_EQ(read_by_reports.size(), readers().size());
}

// The bytes no routine reads, and the fields no report uses that the export
// leaves out: junk there changes nothing the reports or the export read.
TEST(Layout, JunkWhereNoRoutineReadsChangesNothing) {
  kit::ScratchDir dir;
  auto everything_read = [] {
    const records::Department d = records::open_department(".");
    const Read read(d);
    std::vector<std::string> seen;
    for (const auto& [key, reader] : readers()) {
      const Field* f = nullptr;
      for (const Field& candidate : records::fields_of(key.first))
        if (candidate.name == key.second) f = &candidate;
      for (int i = 0; f && i < f->count; ++i) seen.push_back(reader(read, i));
    }
    Exported x;
    // (What the export was made of, the files' digests, changes with every byte.)
    for (const std::string& table : exporter::table_names())
      if (table != exporter::EXPORTED_FROM)
        for (const std::string& row : x.query("SELECT * FROM " + table)) seen.push_back(row);
    return seen;
  };
  write_department(false);
  const std::vector<std::string> clean = everything_read();
  write_department(true);
  EXPECT_EQ(everything_read(), clean);
}

// The export's columns are the table's fields: each field the export keeps in
// exactly one column (or in the rows of one), named as the field is, commented
// with where it stands; every other column is the export's own. The database
// has the columns the list says.
TEST(Layout, TheExportsColumnsAreExactlyTheTablesFields) {
  std::multiset<std::string> in_columns;
  for (const exporter::Table& t : exporter::tables()) {
    for (const exporter::Column& c : t.columns) {
      if (c.source != exporter::Source::FIELD) {
        EXPECT_TRUE(c.field == nullptr || c.source == exporter::Source::ISO_DATE) << c.name;
        continue;
      }
      ASSERT_NE(c.field, nullptr) << c.name;
      const Field& f = *c.field;
      if (c.repetition < 0) {
        EXPECT_EQ(c.name, f.name);
        EXPECT_EQ(f.file, t.file) << c.name;
        for (int i = 0; i < f.count; ++i) in_columns.insert(named({&f, i}));
      } else {
        EXPECT_EQ(c.name, records::field_name(f, c.repetition));
        in_columns.insert(named({&f, c.repetition}));
      }
      EXPECT_EQ(c.is_private, f.personal) << c.name;
      // A column of a field says where the field stands, but for the values of
      // the rows of activity, achievements and teams, which their tables' own
      // words describe.
      const bool own_words =
          t.name == "activity" ? f.name == "hours" : t.name == "achievements" || t.name == "teams";
      if (c.repetition <= 0 && !(own_words && f.name != "id")) {
        EXPECT_NE(c.comment.find(records::bytes_text(f)), std::string::npos)
            << c.name << ": " << c.comment;
      }
    }
  }
  // The parameters are rows of a kind (the field's name), a number and a text.
  for (const Field* f : exporter::PARAMETERS)
    for (int i = 0; i < f->count; ++i) in_columns.insert(named({f, i}));
  std::multiset<std::string> fields;
  for (const Field& f : records::FIELDS)
    if (f.in_export())
      for (int i = 0; i < f.count; ++i) fields.insert(named({&f, i}));
  EXPECT_EQ(in_columns, fields);

  kit::ScratchDir dir;
  kit::write_department(".", kit::Department{});
  Exported x;
  for (const exporter::Table& t : exporter::tables()) {
    std::vector<std::string> names;
    for (const exporter::Column& c : t.columns) names.push_back(c.name);
    std::vector<std::string> in_database;
    for (const std::string& row : x.query("SELECT name FROM pragma_table_info('" + t.name + "')"))
      in_database.push_back(row);
    EXPECT_EQ(in_database, names) << t.name;
  }
}

// Each kind lays a value out as the department's files hold it.
TEST(Layout, AValueInTheFormOfItsKind) {
  using records::field;
  struct Case {
    const Field& f;
    int i;
    std::function<void(std::span<char>)> put;
    std::string bytes;
  };
  const Case cases[] = {
      {field(File::PERSONNEL, "name"), 0,
       [&](std::span<char> r) {
         records::put_field(r, field(File::PERSONNEL, "name"), 0, "SMITH");
       },
       "SMITH               "},
      {field(File::PERSONNEL, "name"), 0,
       [&](std::span<char> r) {
         records::put_field(r, field(File::PERSONNEL, "name"), 0, "A NAME OF MORE THAN TWENTY");
       },
       "A NAME OF MORE THAN "},
      {field(File::PERSONNEL, "id"), 0,
       [&](std::span<char> r) { records::put_number(r, field(File::PERSONNEL, "id"), 0, 7); },
       "    7"},
      {field(File::PERSONNEL, "id"), 0,
       [&](std::span<char> r) { records::put_number(r, field(File::PERSONNEL, "id"), 0, 1234567); },
       "34567"},
      {field(File::PERSONNEL, "zip"), 0,
       [&](std::span<char> r) { records::put_number(r, field(File::PERSONNEL, "zip"), 0, 1234); },
       "01234"},
      {field(File::PERSONNEL, "team"), 4,
       [&](std::span<char> r) { records::put_number(r, field(File::PERSONNEL, "team"), 4, 3); },
       "03"},
      {field(File::ACTIVITY, "hours"), 167,
       [&](std::span<char> r) { records::put_number(r, field(File::ACTIVITY, "hours"), 167, -5); },
       "-05"},
      {field(File::ACTIVITY, "hours"), 0,
       [&](std::span<char> r) { records::put_blanks(r, field(File::ACTIVITY, "hours"), 0); },
       "   "},
      {field(File::RATES, "rate"), 11,
       [&](std::span<char> r) { records::put_field(r, field(File::RATES, "rate"), 11, "10.25"); },
       "  10.25"},
      {field(File::RATES, "rate"), 0,
       [&](std::span<char> r) { records::put_number(r, field(File::RATES, "rate"), 0, -3); },
       "     -3"},
      {field(File::CONTROL, "value_1"), 0,
       [&](std::span<char> r) { records::put_single(r, field(File::CONTROL, "value_1"), 0, 10); },
       std::string("\x00\x00\x20\x84", 4)},
  };
  for (const Case& c : cases) {
    std::string record = records::blank_record(c.f.file);
    c.put(record);
    const records::Place p = c.f.place(c.i);
    EXPECT_EQ(record.substr(p.offset(), p.width), c.bytes) << c.f.name;
    // Nothing else is touched.
    std::string rest = record;
    rest.replace(p.offset(), p.width, std::string(p.width, ' '));
    EXPECT_EQ(rest, records::blank_record(c.f.file)) << c.f.name;
  }
  // The form a stored value gives its field, for a value written back beside it.
  struct Stored {
    const Field& f;
    std::string bytes;
    records::Fill fill;
  };
  const Stored stored[] = {
      {field(File::PERSONNEL, "zip"), "01234", records::Fill::RIGHT_ZEROS},
      {field(File::PERSONNEL, "zip"), " 1234", records::Fill::RIGHT},
      {field(File::PERSONNEL, "zip"), "1234 ", records::Fill::LEFT},
      {field(File::PERSONNEL, "zip"), "12345", records::Fill::RIGHT_ZEROS},  // the kind's
      {field(File::PERSONNEL, "id"), "     ", records::Fill::RIGHT},         // the kind's
      {field(File::PERSONNEL, "id"), "00007", records::Fill::RIGHT_ZEROS},
      {field(File::PERSONNEL, "seniority"), "  7", records::Fill::RIGHT},
      {field(File::PERSONNEL, "name"), "SMITH, J           ", records::Fill::LEFT},
      {field(File::CONTROL, "value_1"), std::string("\0\0 \x84", 4), records::Fill::BYTES},
  };
  for (const Stored& c : stored) EXPECT_EQ(records::stored_fill(c.f, c.bytes), c.fill) << c.bytes;

  // A field beyond the record, or a repetition the field does not have.
  std::string short_record(10, ' ');
  EXPECT_THROW(records::put_field(short_record, field(File::PERSONNEL, "name"), 0, "X"),
               std::out_of_range);
  std::string record = records::blank_record(File::PERSONNEL);
  EXPECT_THROW(records::put_number(record, field(File::PERSONNEL, "team"), 6, 1),
               std::out_of_range);
}

// The files and where each field stands, in words, as the checks and the export's
// comments give them.
TEST(Layout, FilesAndPlacesInWords) {
  EXPECT_EQ(records::file_name(File::ACHIEVEMENTS), "DATA03.DAT");
  EXPECT_EQ(records::layout_of(File::PERSONNEL).length, 510u);
  File f{};
  EXPECT_TRUE(records::file_of_name("EODCTL.DAT", f));
  EXPECT_EQ(f, File::CONTROL);
  EXPECT_FALSE(records::file_of_name("eodctl.dat", f));
  EXPECT_EQ(records::bytes_text(records::field(File::PERSONNEL, "ssn1")), "90-92");
  EXPECT_EQ(records::bytes_text(records::field(File::PERSONNEL, "manual_issued")), "221");
  EXPECT_EQ(records::bytes_text(records::field(File::PERSONNEL, "team")), "228-239");
  EXPECT_EQ(records::bytes_text(records::field(File::PARAMS, "evaluation")), "179-186");
  EXPECT_EQ(records::field_name(records::field(File::CONTROL, "value"), 0), "value_2");
  EXPECT_EQ(records::field_name(records::field(File::PERSONNEL, "zip")), "zip");
}
