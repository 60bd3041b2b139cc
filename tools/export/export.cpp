// trainrec export, the reading side: every record of the department's files into
// the tables of the schema, read with the suite's own read routines.
#include "tools/export/export.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "framework/console.h"
#include "records/achieve.h"
#include "records/activity.h"
#include "records/department.h"
#include "records/files.h"
#include "records/layout.h"
#include "records/params.h"
#include "records/person.h"
#include "tools/text/cp437.h"

namespace fs = std::filesystem;

namespace exporter {

// ---------------------------------------------------------------------------
// Values

double single_value(const unsigned char bytes[4]) {
  // An exponent byte of 0 means zero, whatever the other three bytes hold.
  if (bytes[3] == 0) return 0.0;
  // The top mantissa bit is not stored, because its place holds the sign, so it is put back here.
  // Bytes 00 00 20 84 (hex) give the mantissa A00000, or 10485760, and the exponent 132 - 128 - 24
  // = -20, hence 10.
  const uint32_t mantissa = (1u << 23) | (static_cast<uint32_t>(bytes[2] & 0x7f) << 16) |
                            (static_cast<uint32_t>(bytes[1]) << 8) | bytes[0];
  const double value = std::ldexp(static_cast<double>(mantissa), bytes[3] - 128 - 24);
  return (bytes[2] & 0x80) ? -value : value;
}

namespace {

// value rounded to 24 significant bits, as the 4-byte format keeps it.
double to_24_bits(double value) {
  // frexp gives a fraction from 0.5 up to 1; times 2^24 it is a whole number of 24 bits once
  // rounded, and the last ldexp puts the exponent back.
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);
  return std::ldexp(std::nearbyint(std::ldexp(fraction, 24)), exponent - 24);
}

// Reads back digits that single_decimal has just written; it would give 0 for text that is no
// number.
double parsed(const char* from, const char* to) {
  double d = 0;
  std::from_chars(from, to, d);
  return d;
}

}  // namespace

// Finds the double that prints as the short decimal a single stands for. The single nearest 0.1 is
// 0.10000000149 as a double; its shortest form is "0.1", and that is read back as the double 0.1.
// Without this step the tables would show the long tail. Zero and non-finite values pass
// unchanged.
double single_decimal(double value) {
  if (value == 0.0 || !std::isfinite(value)) return value;
  char buffer[40];
  const float f = static_cast<float>(value);
  // Within a float's normal range the two formats hold the same values, and the
  // shortest form of the float is the one asked for.
  if (static_cast<double>(f) == value && std::fabs(f) >= std::numeric_limits<float>::min()) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
    return parsed(buffer, end);
  }
  // Below it the files' format keeps 24 bits where a float keeps fewer.
  for (int digits = 1; digits <= 17; ++digits) {
    // Tries ever more digits and takes the first decimal that rounds back to the same 24 bits.
    const int n = std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    const double d = parsed(buffer, buffer + n);
    if (to_24_bits(d) == value) return d;
  }
  // Reached only when value itself has more than 24 significant bits; otherwise 17 digits, which
  // tell every double apart, would have matched.
  return value;
}

std::optional<std::string> iso_date(std::string_view mmddyy) {
  const std::optional<records::Date> date = records::file_date(mmddyy);
  if (!date) return std::nullopt;
  char iso[16];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date->year, date->month, date->day);
  return std::string(iso);
}

std::string field_text(std::string_view bytes) {
  std::string s = text::cp437_to_utf8(bytes);
  // Only blanks on the right go. For a field of nothing but blanks the search gives npos, and npos
  // + 1 wraps to 0, so the whole text is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

namespace {

// The date of a field the reports read as a number: the number written back as
// six digits with leading zeros, as they print it.
std::optional<std::string> iso_of_number(float value) {
  // Written as a negated comparison so that NaN is refused along with zero and negatives. Below
  // 1e6 the number has at most six digits and fits the buffer: 10594 becomes "010594".
  if (!(value > 0.0f) || value >= 1e6f || value != std::trunc(value)) return std::nullopt;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06ld", static_cast<long>(value));
  return iso_date(digits);
}

Value real_value(double v) { return {.type = Value::Type::REAL, .real = v}; }
Value text_value(std::string t) { return {.type = Value::Type::TEXT, .text = std::move(t)}; }

}  // namespace

// Whole numbers become integers, so 12.0 is stored as 12 while 12.5 stays real. The limit of 1e15
// lies well inside 64 bits, which keeps the cast defined.
Value number_value(float v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15f)
    return {.type = Value::Type::INTEGER, .integer = static_cast<std::int64_t>(v)};
  return real_value(single_decimal(v));
}

// Chooses the column's type and form by the field's kind. Numbers go through number_value, codes
// stay text to keep their zeros, and fractions go through single_decimal so that they read as
// short decimals.
Value field_value(const records::Field& f, std::string_view bytes) {
  using records::Kind;
  switch (f.kind) {
    case Kind::NUMBER:
    case Kind::ZERO_FILLED:
      return number_value(records::number_text(bytes));
    case Kind::CODE: {
      // The codes as the lists print them, with their leading zeros; the lists
      // leave a ZIP code of 0 blank.
      const std::string code = framework::zero_pad(records::number_text(bytes), f.width);
      // The ZIP field is recognised by its address, so f must be the layout's own entry; a copy of
      // it would be printed as zeros.
      const bool blank = &f == &records::field(records::File::PERSONNEL, "zip") &&
                         code == std::string(code.size(), '0');
      return text_value(blank ? "" : code);
    }
    case Kind::DATE:
    case Kind::NUMBER_DATE:
      // Not trimmed, unlike other texts: the characters of a date are kept with their blanks.
      return text_value(text::cp437_to_utf8(bytes));
    case Kind::DECIMAL:
      return real_value(single_decimal(records::number_text(bytes)));
    case Kind::TENTHS: {
      // Three plain digits look their hours up in the table; a field of another length or content
      // is read as a number and divided by ten, so 12 gives 1.2 hours.
      const int digits = bytes.size() == 3 ? records::digit_tenths(bytes.data()) : -1;
      return real_value(digits >= 0 ? single_decimal(records::HOURS_OF_TENTHS[digits])
                                    : single_decimal(records::number_text(bytes) / 10.0f));
    }
    case Kind::SINGLE:
      // Decoding takes four bytes, so a shorter field counts as 0 and is not read past its end.
      if (bytes.size() < 4) return real_value(0.0);
      return real_value(
          single_decimal(single_value(reinterpret_cast<const unsigned char*>(bytes.data()))));
    default:
      return text_value(field_text(bytes));
  }
}

// Only the kind DATE is read as characters; any other kind is taken as a number and padded to six
// digits first. What is no date gives the default Value, not the raw text.
Value iso_value(const records::Field& f, std::string_view bytes) {
  const std::optional<std::string> iso =
      f.kind == records::Kind::DATE ? iso_date(bytes) : iso_of_number(records::number_text(bytes));
  return iso ? text_value(*iso) : Value{};
}

namespace {

constexpr records::File P = records::File::PERSONNEL;

float part(std::string_view record, const records::Field& f) {
  return records::number_text(records::field_bytes(record, f));
}

}  // namespace

// Each part is stored as a number of its own; telephone_text joins them.
std::string phone_of(std::string_view r) {
  return records::telephone_text(part(r, records::field(P, "area_code")),
                                 part(r, records::field(P, "exchange")),
                                 part(r, records::field(P, "line_number")));
}

std::string ssn_of(std::string_view r) {
  return records::ssn_text(part(r, records::field(P, "ssn1")), part(r, records::field(P, "ssn2")),
                           part(r, records::field(P, "ssn3")));
}

namespace {

// ---------------------------------------------------------------------------
// Statements

class Statement {
 public:
  // A statement that will not compile leaves stmt_ null and throws nothing, so callers test ok()
  // before they bind.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  // Finalizing a null statement does nothing, so a failed prepare needs no case of its own.
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same statement a second time.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return stmt_ != nullptr; }

  // A number kept as text: whole numbers as integers, others as the shortest
  // decimal of their single-precision value.
  Statement& number(float v) {
    if (const int at = next()) {
      // The same rule as number_value, so a number gets the same type whichever way it is bound.
      if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15f)
        sqlite3_bind_int64(stmt_, at, static_cast<sqlite3_int64>(v));
      else
        sqlite3_bind_double(stmt_, at, single_decimal(v));
    }
    return *this;
  }
  Statement& real(double v) {
    if (const int at = next()) sqlite3_bind_double(stmt_, at, v);
    return *this;
  }
  Statement& integer(sqlite3_int64 v) {
    if (const int at = next()) sqlite3_bind_int64(stmt_, at, v);
    return *this;
  }
  Statement& text(std::string_view s) {
    if (const int at = next())
      sqlite3_bind_text(stmt_, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // A text that stays as it is until the statement has run.
  Statement& kept_text(std::string_view s) {
    if (const int at = next())
      sqlite3_bind_text(stmt_, at, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    return *this;
  }
  // A text of the files, for the reader.
  Statement& field(std::string_view bytes) { return text(field_text(bytes)); }
  Statement& null() {
    if (const int at = next()) sqlite3_bind_null(stmt_, at);
    return *this;
  }
  Statement& maybe(const std::optional<std::string>& s) { return s ? text(*s) : null(); }
  Statement& value(const Value& v) {
    switch (v.type) {
      case Value::Type::INTEGER:
        return integer(v.integer);
      case Value::Type::REAL:
        return real(v.real);
      case Value::Type::TEXT:
        return text(v.text);
      default:
        return null();
    }
  }
  // The six characters of a date, as they stand.
  Statement& date_text(std::string_view six) { return text(text::cp437_to_utf8(six)); }
  // The ISO date of a date kept as text, or of one kept as a number.
  Statement& iso(std::string_view six, records::Kind kind) {
    return maybe(kind == records::Kind::DATE ? iso_date(six)
                                             : iso_of_number(records::number_text(six)));
  }
  // Runs the statement with the values bound; false when it fails.
  bool run() {
    // The next row binds from the first column again. sqlite3_reset keeps the old bindings, so
    // each row must bind every column, in the table's order, or a value of the row before goes in.
    at_ = 0;
    const int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    // An INSERT returns no rows, so SQLITE_DONE is the one good outcome.
    return rc == SQLITE_DONE;
  }

 private:
  // The parameter of the next column.
  int next() { return ++at_; }

  sqlite3_stmt* stmt_ = nullptr;
  // The parameter bound last; SQLite counts parameters from 1, so 0 means none yet.
  int at_ = 0;
};

// The calendar month of month slot s (July is slot 1).
int month_of_slot(int slot) { return slot <= 6 ? slot + 6 : slot - 6; }

using records::File;

// The bytes of repetition i of field f in a record.
std::string_view at(std::string_view r, const records::Field& f, int i = 0) {
  return records::field_bytes(r, f, i);
}

// What the export writes, and what it had to leave out.
struct Export {
  Export(sqlite3* database, const fs::path& department, std::vector<std::string>& left_out,
         std::string& why)
      : db(database), dir(department), skipped(left_out), error(why) {}
  sqlite3* db;
  const fs::path& dir;
  // This and error refer to the caller's variables, so what is noted here reaches the caller of
  // fill without a copy.
  std::vector<std::string>& skipped;
  std::string& error;
  bool include_private = false;

  // A missing file reads as empty.
  records::Department files;
  const records::RandomFile& file(File f) const { return files.file(f); }
  bool present(File f) const { return files.present(f); }
  records::ParamsRecord params;
  // Set by export_params and read by export_activity for the category names.
  bool have_params = false;
  // Filled by export_rates for export_members and export_activity, which must therefore run after
  // it. An entry counts only where have_rates is true.
  std::vector<records::RatesRecord> rates;  // by DATA01.DAT record, from 1
  std::vector<bool> have_rates;

  // Returns false in every case, so a caller can report and leave in one statement. Call it
  // straight after the failure, since sqlite3_errmsg tells of the latest SQLite call.
  bool failed(const char* what) {
    error = std::string(what) + ": " + sqlite3_errmsg(db);
    return false;
  }

  // Opens every file, and tells what of them cannot be exported.
  void open() {
    files = records::open_department(dir);
    for (const records::FileLayout& l : records::DEPARTMENT_FILES) {
      const std::string name(l.name);
      const records::DepartmentFile& f = files[l.file];
      if (!f.present)
        skipped.push_back(name + ": missing or unreadable; nothing of it exported");
      else if (f.part_bytes)
        skipped.push_back(name + ": the part record of " + std::to_string(f.part_bytes) +
                          " bytes after record " + std::to_string(f.file.count()));
    }
  }
  // Records of a file kept by member beyond the members of DATA01.DAT.
  void beyond_members(File f) {
    // With 100 members and 103 records in the file, the note names records 101-103.
    const std::size_t members = file(File::PERSONNEL).count();
    if (present(f) && file(f).count() > members)
      skipped.push_back(std::string(records::file_name(f)) + " records " +
                        std::to_string(members + 1) + "-" + std::to_string(file(f).count()) +
                        ": no member at those records of DATA01.DAT");
  }
};

bool export_params(Export& x) {
  Statement parameter(x.db, "INSERT INTO parameters VALUES (?, ?, ?)");
  Statement team(x.db, "INSERT INTO teams VALUES (?, ?)");
  if (!parameter.ok() || !team.ok()) return x.failed("parameters");
  // The readers return something that tests true on failure, hence the negation. Without a
  // readable record the parameters table stays empty and the export goes on.
  x.have_params =
      x.present(File::PARAMS) && !records::read_params(x.file(File::PARAMS), 1, x.params);
  if (x.have_params) {
    for (const records::Field* f : PARAMETERS)
      for (int i = 0; i < f->count; ++i)
        if (!parameter.text(f->name).integer(i + 1).field(at(x.params.text, *f, i)).run())
          return x.failed("parameters");
  }
  // The fifteen teams exist whether or not DATA04.DAT names them.
  records::TeamsRecord teams;
  const bool named = x.present(File::TEAMS) && !records::read_teams(x.file(File::TEAMS), 1, teams);
  for (int t = 1; t <= records::TEAM_COUNT; ++t)
    if (!team.integer(t).field(named ? teams.name_of(t) : "").run()) return x.failed("teams");
  return true;
}

bool export_control(Export& x) {
  const records::RandomFile& eodctl = x.file(File::CONTROL);
  // A missing or empty file leaves the table without a row, which is no failure.
  if (!x.present(File::CONTROL) || eodctl.count() == 0) return true;
  Statement control(x.db, "INSERT INTO control VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!control.ok()) return x.failed("control");
  const std::string_view r = eodctl.record(1);
  auto value = [&](const records::Field& f, int i) {
    control.real(
        single_decimal(single_value(reinterpret_cast<const unsigned char*>(at(r, f, i).data()))));
  };
  // The binding order is the column order: the entry count, value_1, then each repetition of
  // value.
  control.integer(records::entry_count(eodctl));
  value(records::field(File::CONTROL, "value_1"), 0);
  const records::Field& further = records::field(File::CONTROL, "value");
  for (int i = 0; i < further.count; ++i) value(further, i);
  return control.run() || x.failed("control");
}

bool export_index(Export& x) {
  if (!x.present(File::INDEX)) return true;
  constexpr const records::Field &KEY = records::field(File::INDEX, "id_key"),
                                 &RECORD = records::field(File::INDEX, "record");
  Statement entry(x.db, "INSERT INTO department_index VALUES (?, ?, ?, ?)");
  if (!entry.ok()) return x.failed("department_index");
  const records::RandomFile& idx = x.file(File::INDEX);
  for (std::size_t e = 1; e <= idx.count(); ++e) {
    const std::string_view r = idx.record(e);
    // The key goes in twice, as text as it stands and below as the number it reads as, so a
    // damaged key can still be seen.
    entry.integer(static_cast<sqlite3_int64>(e)).field(at(r, KEY));
    entry.number(records::number_text(at(r, KEY))).number(records::number_text(at(r, RECORD)));
    if (!entry.run()) return x.failed("department_index");
  }
  return true;
}

bool export_rates(Export& x) {
  constexpr const records::Field &ID = records::field(File::RATES, "id"),
                                 &FURTHER = records::field(File::RATES, "further");
  const std::size_t members = x.file(File::PERSONNEL).count();
  // One element more than there are members, so a record number is the index and element 0 goes
  // unused. Both lists are sized before the check for a missing file because later steps index
  // have_rates for every member.
  x.rates.resize(members + 1);
  x.have_rates.assign(members + 1, false);
  if (!x.present(File::RATES)) return true;
  Statement rate(x.db, "INSERT INTO rates VALUES (?, ?, ?, ?, ?, ?)");
  if (!rate.ok()) return x.failed("rates");
  for (std::size_t p = 1; p <= members; ++p) {
    records::RatesRecord& r = x.rates[p];
    // The first record that cannot be read ends the table; that member and those after it keep
    // have_rates false.
    if (records::read_rates(x.file(File::RATES), p, r)) break;
    x.have_rates[p] = true;
    const float id = records::number_text(at(r.text, ID));
    for (int s = 1; s <= 12; ++s) {
      const float further = records::number_text(at(r.text, FURTHER, s - 1));
      // A member gets twelve rows, one a slot: slot 1 is month 7, slot 6 month 12, slot 7 month 1
      // and slot 12 month 6.
      rate.integer(static_cast<sqlite3_int64>(p)).number(id).integer(s).integer(month_of_slot(s));
      rate.real(single_decimal(r.rates[s - 1])).real(single_decimal(further));
      if (!rate.run()) return x.failed("rates");
    }
  }
  x.beyond_members(File::RATES);
  return true;
}

// A member's column: its value in the record r of DATA01.DAT at record p.
void bind_member(Statement& s, const Column& c, std::string_view r, std::size_t p,
                 const Export& x) {
  // Each case must bind exactly one value, a NULL if need be; a case that bound none would shift
  // all later columns of the row by one.
  switch (c.source) {
    case Source::RECORD:
      s.integer(static_cast<sqlite3_int64>(p));
      return;
    case Source::PHONE:
      s.text(phone_of(r));
      return;
    case Source::SSN:
      s.text(ssn_of(r));
      return;
    case Source::DELETED:
      s.integer(records::deleted_member(r) ? 1 : 0);
      return;
    case Source::ISO_DATE:
      s.value(iso_value(*c.field, at(r, *c.field, c.repetition)));
      return;
    case Source::FIELD:
      break;
    case Source::OWN:
      s.null();
      return;
  }
  const records::Field& f = *c.field;
  if (f.file == File::RATES) {  // the time lost, of the member's rate record
    // This field lies in the member's rate record, not in r; a member without one gets an empty
    // text.
    s.field(x.have_rates[p] ? at(x.rates[p].text, f) : "");
    return;
  }
  s.value(field_value(f, at(r, f, c.repetition)));
}

bool export_members(Export& x) {
  std::string sql = "INSERT INTO members VALUES (";
  std::vector<const Column*> columns;
  for (const Column& c : tables().front().columns) {
    // The INSERT names no columns, so the ones left out here must be those that schema leaves out
    // for the same include_private.
    if (c.is_private && !x.include_private) continue;
    columns.push_back(&c);
    sql += sql.ends_with("(") ? "?" : ", ?";
  }
  Statement member(x.db, (sql + ")").c_str());
  if (!member.ok()) return x.failed("members");
  const records::RandomFile& data01 = x.file(File::PERSONNEL);
  for (std::size_t p = 1; p <= data01.count(); ++p) {
    const std::string_view r = data01.record(p);
    // Goes by the same list that gave the placeholders, so their number and order agree.
    for (const Column* c : columns) bind_member(member, *c, r, p, x);
    if (!member.run()) return x.failed("members");
  }
  return true;
}

// One row of the activity table.
struct ActivityRow {
  sqlite3_int64 record;
  float id;
  int slot, level, category;
  double hours;
  bool priced;
  double dollars;
};

// Binds the nine columns of one row. Successive calls carry on at the next parameter, so 64 calls
// fill the 576 parameters of the batch statement. The category runs from 1 to 28, and codes must
// stay unchanged until the statement has run, because its texts are not copied.
void bind_activity(Statement& s, const ActivityRow& a, const std::array<std::string, 28>& codes) {
  s.integer(a.record).number(a.id).integer(a.slot).integer(month_of_slot(a.slot));
  s.integer(a.level).integer(a.category).kept_text(codes[a.category - 1]).real(a.hours);
  // NULL marks a member without a rate record, as distinct from hours that come to 0 dollars.
  if (a.priced)
    s.real(a.dollars);
  else
    s.null();
}

// The hours of every value that holds any, with their dollars at the rate of
// their month. This is the export's hot loop, about 160 rows a member: the rows go
// in BATCH at a time, one statement run for 64 rows (make bench, 10,000 members:
// 1.1 s to 0.93 s written to memory, the file's write and sync on top).
bool export_activity(Export& x) {
  if (!x.present(File::ACTIVITY)) return true;
  constexpr int BATCH = 64;
  const std::string one = "(?, ?, ?, ?, ?, ?, ?, ?, ?)";
  std::string many = "INSERT INTO activity VALUES " + one;
  for (int i = 1; i < BATCH; ++i) many += ", " + one;
  // Takes the rows left over at the end, which are too few for the batch statement.
  Statement row(x.db, ("INSERT INTO activity VALUES " + one).c_str());
  Statement rows(x.db, many.c_str());
  if (!row.ok() || !rows.ok()) return x.failed("activity");
  std::array<std::string, 28> codes;
  // Without the parameters record the rows are still written, with blank category names.
  for (int c = 0; c < 28; ++c) codes[c] = x.have_params ? field_text(x.params.categories[c]) : "";
  // The hours of the tenths 0..999 once, as the reader gets them.
  static const std::array<double, 1000> HOURS = [] {
    std::array<double, 1000> h{};
    for (int v = 0; v < 1000; ++v) h[v] = single_decimal(records::HOURS_OF_TENTHS[v]);
    return h;
  }();

  std::vector<ActivityRow> batch;
  batch.reserve(BATCH);
  const records::RandomFile& data02 = x.file(File::ACTIVITY);
  const std::size_t members = x.file(File::PERSONNEL).count();
  for (std::size_t p = 1; p <= members; ++p) {
    const std::size_t group = records::group_start(p);
    for (const records::LevelRecord& l : records::LEVEL_RECORDS) {
      const std::string_view r = data02.record(group + l.offset);
      // An empty record means the file has none there. This leaves the loop over the member's
      // levels only, not the one over the members.
      if (r.empty()) break;
      const float id = records::activity_id(r);
      for (int slot = 1; slot <= 12; ++slot) {
        const float rate = x.have_rates[p] ? x.rates[p].rates[slot - 1] : 0.0f;
        for (int j = 1; j <= 14; ++j) {
          const char* field =
              r.data() + records::FIRST_VALUE + 3 * (records::value_number(slot, j) - 1);
          const int digits = records::digit_tenths(field);
          // Digits that read plainly skip the slower number reading; both ways give tenths of an
          // hour.
          const float tenths =
              digits >= 0 ? static_cast<float>(digits) : records::number_text({field, 3});
          // A value of zero gets no row, so a missing row means no hours.
          if (tenths == 0.0f) continue;
          // j counts from 1 within the level, hence the - 1: a first_category of 15 with j = 14
          // gives category 28. Dollars are worked out even without a rate, but bind_activity then
          // leaves them out.
          batch.push_back({.record = static_cast<sqlite3_int64>(p),
                           .id = id,
                           .slot = slot,
                           .level = l.level,
                           .category = l.first_category + j - 1,
                           .hours = digits >= 0 ? HOURS[digits] : single_decimal(tenths / 10.0f),
                           .priced = x.have_rates[p],
                           .dollars = single_decimal(records::value_dollars(rate, tenths))});
          if (batch.size() == BATCH) {
            for (const ActivityRow& a : batch) bind_activity(rows, a, codes);
            if (!rows.run()) return x.failed("activity");
            // Empties the batch but keeps its storage, so it never grows beyond the 64 rows
            // reserved.
            batch.clear();
          }
        }
      }
    }
  }
  // At most 63 rows are left. Of 160 rows in all, 128 go in two batches and 32 one by one here.
  for (const ActivityRow& a : batch) {
    bind_activity(row, a, codes);
    if (!row.run()) return x.failed("activity");
  }
  // Each member has a group of twelve records, so 10 members account for 120 and record 121 would
  // be the first without one.
  const std::size_t needed = 12 * members;
  if (data02.count() > needed)
    x.skipped.push_back(std::string(records::file_name(File::ACTIVITY)) + " records " +
                        std::to_string(needed + 1) + "-" + std::to_string(data02.count()) +
                        ": no member at those groups' records of DATA01.DAT");
  return true;
}

bool export_achievements(Export& x) {
  if (!x.present(File::ACHIEVEMENTS)) return true;
  constexpr const records::Field& DATES = records::field(File::ACHIEVEMENTS, "date");
  Statement row(x.db, "INSERT INTO achievements VALUES (?, ?, ?, ?, ?, ?, ?)");
  if (!row.ok()) return x.failed("achievements");
  std::array<std::string, records::TEAM_COUNT> team_names;
  records::TeamsRecord teams;
  if (x.present(File::TEAMS) && !records::read_teams(x.file(File::TEAMS), 1, teams))
    for (int t = 1; t <= records::TEAM_COUNT; ++t) team_names[t - 1] = field_text(teams.name_of(t));
  records::AchieveRecord a;
  for (std::size_t p = 1; p <= x.file(File::PERSONNEL).count(); ++p) {
    // Stops at the first record that cannot be read; the rows already written stay.
    if (records::read_achieve(x.file(File::ACHIEVEMENTS), p, a)) break;
    for (int k = 1; k <= records::LEVEL_COUNT; ++k) {
      const float value = a.date_of_level(k);
      // Zero stands for a level without a date, and such a level gets no row.
      if (value == 0.0f) continue;
      const std::string_view six = at(a.text, DATES, k - 1);
      row.integer(static_cast<sqlite3_int64>(p)).number(a.id).integer(k);
      // Levels below FIRST_TEAM_LEVEL have fixed captions; from there on each belongs to a team,
      // the first of them to team 1 at index 0. The name is blank if the teams could not be read.
      row.text(k < records::FIRST_TEAM_LEVEL ? std::string(records::LEVEL_CAPTIONS[k - 1])
                                             : team_names[k - records::FIRST_TEAM_LEVEL]);
      // The date goes in three ways: its characters, the ISO date or NULL, and the number read
      // from it. A date that makes no sense can thus still be traced.
      row.date_text(six).iso(six, DATES.kind).number(value);
      if (!row.run()) return x.failed("achievements");
    }
  }
  x.beyond_members(File::ACHIEVEMENTS);
  return true;
}

// The department's files as they stood when they were read: each one's size and
// SHA-256, or NULLs for a file that is missing.
bool export_exported_from(Export& x) {
  // The table's name is joined into the SQL because a parameter can stand only for a value.
  Statement row(x.db, ("INSERT INTO " + std::string(EXPORTED_FROM) + " VALUES (?, ?, ?)").c_str());
  if (!row.ok()) return x.failed(EXPORTED_FROM.data());
  for (const records::FileLayout& l : records::DEPARTMENT_FILES) {
    row.text(l.name);
    if (x.present(l.file))
      row.integer(static_cast<sqlite3_int64>(x.file(l.file).size_bytes()))
          .text(sha256_hex(x.file(l.file).bytes()));
    else
      row.null().null();
    if (!row.run()) return x.failed(EXPORTED_FROM.data());
  }
  return true;
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // SQLite may give no message, for instance when memory runs out. The text is copied first, since
  // the buffer is SQLite's and is freed on the next line.
  error = message ? message : "SQLite failed";
  sqlite3_free(message);
  return false;
}

}  // namespace

Database::Database() {
  // One thread uses it: no locks, and no count of memory kept under a lock.
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)configured;
  // In memory, where the whole file can be taken as it stands (sqlite3_serialize).
  if (sqlite3_open_v2(
          "file:export?vfs=memdb", &db_,
          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
          nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 usually hands back a handle even when it fails, and that must be closed too.
    // The null left in db_ is what fill tests for.
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

Database::~Database() { sqlite3_close(db_); }

// Fills an empty database with the whole department in one transaction. Opening comes first, then
// the schema, then the tables in an order that matters: parameters and rates before the activity
// that uses both, and rates before the members. On false, error says why and the database must be
// thrown away.
bool fill(sqlite3* db, const fs::path& dir, std::vector<std::string>& skipped, std::string& error,
          bool include_private, std::mutex* opening) {
  if (!db) {
    error = "cannot make a database in memory";
    return false;
  }
  Export x(db, dir, skipped, error);
  x.include_private = include_private;
  {
    // The caller's mutex, if given, is held only while the files are opened and is released at the
    // end of this block, so the long work after it can run beside other exports.
    std::unique_lock<std::mutex> opened;
    if (opening) opened = std::unique_lock<std::mutex>(*opening);
    x.open();
  }

  // With the journal off SQLite cannot roll back, so a failure further down leaves partial rows
  // behind.
  if (!exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", error)) return false;
  if (!exec(db, schema(include_private).c_str(), error)) return false;
  if (!export_params(x) || !export_control(x) || !export_index(x) || !export_rates(x) ||
      !export_members(x) || !export_activity(x) || !export_achievements(x) ||
      !export_exported_from(x))
    return false;
  // Asked after the last read, so that the rows and the digests belong to one state of the files;
  // a change in between fails the export before the COMMIT.
  if (File changed; x.files.changed_file(changed)) {
    error = x.file(changed).name() + " changed while it was read";
    return false;
  }
  return exec(db, "COMMIT", error);
}

}  // namespace exporter
