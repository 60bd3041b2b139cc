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
#include "records/files.h"
#include "records/params.h"
#include "records/person.h"
#include "tools/text/cp437.h"

namespace fs = std::filesystem;

namespace exporter {

// ---------------------------------------------------------------------------
// Values

double single_value(const unsigned char bytes[4]) {
  if (bytes[3] == 0) return 0.0;
  const uint32_t mantissa = (1u << 23) | (static_cast<uint32_t>(bytes[2] & 0x7f) << 16) |
                            (static_cast<uint32_t>(bytes[1]) << 8) | bytes[0];
  const double value = std::ldexp(static_cast<double>(mantissa), bytes[3] - 128 - 24);
  return (bytes[2] & 0x80) ? -value : value;
}

namespace {

// value rounded to 24 significant bits, as the 4-byte format keeps it.
double to_24_bits(double value) {
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);
  return std::ldexp(std::nearbyint(std::ldexp(fraction, 24)), exponent - 24);
}

double parsed(const char* from, const char* to) {
  double d = 0;
  std::from_chars(from, to, d);
  return d;
}

}  // namespace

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
    const int n = std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    const double d = parsed(buffer, buffer + n);
    if (to_24_bits(d) == value) return d;
  }
  return value;
}

std::optional<std::string> iso_date(std::string_view mmddyy) {
  if (mmddyy.size() != 6) return std::nullopt;
  for (char c : mmddyy)
    if (c < '0' || c > '9') return std::nullopt;
  auto two = [&](int at) { return (mmddyy[at] - '0') * 10 + (mmddyy[at + 1] - '0'); };
  const int month = two(0), day = two(2), yy = two(4);
  const int year = yy >= 30 ? 1900 + yy : 2000 + yy;
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (day > DAYS[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  char iso[16];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
  return std::string(iso);
}

std::string field_text(std::string_view bytes) {
  std::string s = text::cp437_to_utf8(bytes);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

namespace {

// The date of a field the reports read as a number: the number written back as
// six digits with leading zeros, as they print it.
std::optional<std::string> iso_of_number(float value) {
  if (!(value > 0.0f) || value >= 1e6f || value != std::trunc(value)) return std::nullopt;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06ld", static_cast<long>(value));
  return iso_date(digits);
}

// ---------------------------------------------------------------------------
// Statements

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return stmt_ != nullptr; }

  // The values bound from now on go to the columns that kept says are kept;
  // the others are passed over (the private columns of an export without them).
  void keep_only(std::vector<bool> kept) { kept_ = std::move(kept); }

  // A number kept as text: whole numbers as integers, others as the shortest
  // decimal of their single-precision value.
  Statement& number(float v) {
    if (const int at = next()) {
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
  // A date kept as text: its six characters, then its ISO date.
  Statement& date(std::string_view six) {
    return text(text::cp437_to_utf8(six)).maybe(iso_date(six));
  }
  // A date kept as a number: its six characters, then the ISO date of the number.
  Statement& number_date(std::string_view six) {
    return text(text::cp437_to_utf8(six)).maybe(iso_of_number(records::number_text(six)));
  }
  // Runs the statement with the values bound; false when it fails.
  bool run() {
    at_ = 0;
    column_ = 0;
    const int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    return rc == SQLITE_DONE;
  }

 private:
  // The parameter of the next column, or 0 for a column passed over.
  int next() {
    const std::size_t column = column_++;
    return column < kept_.size() && !kept_[column] ? 0 : ++at_;
  }

  sqlite3_stmt* stmt_ = nullptr;
  int at_ = 0;
  std::size_t column_ = 0;
  std::vector<bool> kept_;
};

// The calendar month of month slot s (July is slot 1).
int month_of_slot(int slot) { return slot <= 6 ? slot + 6 : slot - 6; }

// A department file opened for the export; a missing one reads as empty.
struct Source {
  records::RandomFile file;
  bool present = false;
};

// What the export writes, and what it had to leave out.
struct Export {
  Export(sqlite3* database, const fs::path& department, std::vector<std::string>& left_out,
         std::string& why)
      : db(database), dir(department), skipped(left_out), error(why) {}
  sqlite3* db;
  const fs::path& dir;
  std::vector<std::string>& skipped;
  std::string& error;
  bool include_private = false;

  Source data00, data01, idx, data02, data03, data04, data05, eodctl;
  records::ParamsRecord params;
  bool have_params = false;
  std::vector<records::RatesRecord> rates;  // by DATA01.DAT record, from 1
  std::vector<bool> have_rates;

  bool failed(const char* what) {
    error = std::string(what) + ": " + sqlite3_errmsg(db);
    return false;
  }

  void open(Source& s, const char* name, std::size_t length) {
    s.present = s.file.open((dir / name).string(), length);
    if (!s.present) {
      skipped.push_back(std::string(name) + ": missing or unreadable; nothing of it exported");
      return;
    }
    if (std::size_t left = s.file.size_bytes() % length)
      skipped.push_back(std::string(name) + ": the part record of " + std::to_string(left) +
                        " bytes after record " + std::to_string(s.file.count()));
  }
  // Records of a file kept by member beyond the members of DATA01.DAT.
  void beyond_members(const Source& s, const char* name) {
    const std::size_t members = data01.file.count();
    if (s.present && s.file.count() > members)
      skipped.push_back(std::string(name) + " records " + std::to_string(members + 1) + "-" +
                        std::to_string(s.file.count()) +
                        ": no member at those records of DATA01.DAT");
  }
};

bool export_params(Export& x) {
  Statement parameter(x.db, "INSERT INTO parameters VALUES (?, ?, ?)");
  Statement team(x.db, "INSERT INTO teams VALUES (?, ?)");
  if (!parameter.ok() || !team.ok()) return x.failed("parameters");
  x.have_params = x.data00.present && !records::read_params(x.data00.file, 1, x.params);
  if (x.have_params) {
    for (int c = 1; c <= 28; ++c)
      if (!parameter.text("category").integer(c).field(x.params.categories[c - 1]).run())
        return x.failed("parameters");
    for (int i = 1; i <= 8; ++i)
      if (!parameter.text("date caption").integer(i).field(x.params.captions[i - 1]).run())
        return x.failed("parameters");
    if (!parameter.text("evaluation").integer(1).field(x.params.mcs1).run() ||
        !parameter.text("evaluation").integer(2).field(x.params.mcs2).run())
      return x.failed("parameters");
  }
  // The fifteen teams exist whether or not DATA04.DAT names them.
  records::TeamsRecord teams;
  const bool named = x.data04.present && !records::read_teams(x.data04.file, 1, teams);
  for (int t = 1; t <= records::TEAM_COUNT; ++t)
    if (!team.integer(t).field(named ? teams.name_of(t) : "").run()) return x.failed("teams");
  return true;
}

bool export_control(Export& x) {
  if (!x.eodctl.present || x.eodctl.file.count() == 0) return true;
  Statement control(x.db, "INSERT INTO control VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!control.ok()) return x.failed("control");
  const auto* bytes = reinterpret_cast<const unsigned char*>(x.eodctl.file.record(1).data());
  control.integer(records::entry_count(x.eodctl.file));
  for (int i = 0; i < 10; ++i) control.real(single_decimal(single_value(bytes + 4 * i)));
  return control.run() || x.failed("control");
}

bool export_index(Export& x) {
  if (!x.idx.present) return true;
  Statement entry(x.db, "INSERT INTO department_index VALUES (?, ?, ?, ?)");
  if (!entry.ok()) return x.failed("department_index");
  for (std::size_t e = 1; e <= x.idx.file.count(); ++e) {
    const std::string_view r = x.idx.file.record(e);
    entry.integer(static_cast<sqlite3_int64>(e)).field(r.substr(0, 5));
    entry.number(records::number_text(r.substr(0, 5))).number(records::number_text(r.substr(5, 6)));
    if (!entry.run()) return x.failed("department_index");
  }
  return true;
}

bool export_rates(Export& x) {
  const std::size_t members = x.data01.file.count();
  x.rates.resize(members + 1);
  x.have_rates.assign(members + 1, false);
  if (!x.data05.present) return true;
  Statement rate(x.db, "INSERT INTO rates VALUES (?, ?, ?, ?, ?, ?)");
  if (!rate.ok()) return x.failed("rates");
  for (std::size_t p = 1; p <= members; ++p) {
    records::RatesRecord& r = x.rates[p];
    if (records::read_rates(x.data05.file, p, r)) break;
    x.have_rates[p] = true;
    const float id = records::number_text(std::string_view(r.text).substr(0, 5));
    for (int s = 1; s <= 12; ++s) {
      const float further = records::number_text(std::string_view(r.text).substr(89 + 7 * (s - 1), 7));
      rate.integer(static_cast<sqlite3_int64>(p)).number(id).integer(s).integer(month_of_slot(s));
      rate.real(single_decimal(r.rates[s - 1])).real(single_decimal(further));
      if (!rate.run()) return x.failed("rates");
    }
  }
  x.beyond_members(x.data05, "DATA05.DAT");
  return true;
}

bool export_members(Export& x) {
  std::string sql = "INSERT INTO members VALUES (";
  std::vector<bool> kept;
  for (const MemberColumn& c : member_columns()) {
    kept.push_back(x.include_private || !c.is_private);
    if (kept.back()) sql += sql.ends_with("(") ? "?" : ", ?";
  }
  Statement member(x.db, (sql + ")").c_str());
  if (!member.ok()) return x.failed("members");
  member.keep_only(kept);
  records::PersonRecord m;
  for (std::size_t p = 1; p <= x.data01.file.count(); ++p) {
    records::read_person(x.data01.file, p, m);
    records::unpack_person(m);
    std::string_view piece1 = m.piece1, piece2 = m.piece2;
    auto raw = [&](int from, int width) {  // bytes of the record, counted from 1
      return from <= 241 ? piece1.substr(from - 1, width) : piece2.substr(from - 242, width);
    };
    member.integer(static_cast<sqlite3_int64>(p)).number(m.id);
    member.field(m.name).field(m.street).field(m.city).field(m.state);
    // The codes as the lists print them, with their leading zeros.
    const std::string zip = framework::zero_pad(m.zip, 5);
    const std::string area = framework::zero_pad(m.area_code, 3),
                      exchange = framework::zero_pad(m.exchange, 3),
                      line = framework::zero_pad(m.line_number, 4);
    member.text(zip == "00000" ? "" : zip).text(area).text(exchange).text(line);
    member.text(area + "-" + exchange + "-" + line);
    const std::string ssn1 = framework::zero_pad(m.ssn1, 3), ssn2 = framework::zero_pad(m.ssn2, 2),
                      ssn3 = framework::zero_pad(m.ssn3, 4);
    member.text(ssn1).text(ssn2).text(ssn3).text(ssn1 + "-" + ssn2 + "-" + ssn3);
    member.date(m.birth_date).field(m.licence);
    member.number(m.inventory).number(m.height).number(m.weight);
    member.field(m.eyes).field(m.hair).field(m.race).field(m.religion).field(m.id_marks);
    member.field(m.rank).field(m.assignment).field(m.superior);
    member.date(m.service_date).date(m.appointed_date);
    member.field(m.cert_level).date(m.cert_expires).field(m.ems_level).date(m.ems_expires);
    member.field(m.manual_issued).date(m.manual_date);
    for (float team : m.teams) member.number(team);
    member.field(m.mcs1_done).field(m.mcs2_done).field(m.past_departments);
    for (int d = 0; d < 8; ++d) member.number_date(raw(293 + 6 * d, 6));
    member.field(m.degree).field(m.degree_type).field(m.college).number_date(raw(368, 6));
    member.field(m.skills).field(m.goals).field(m.preferred).field(m.status);
    member.integer(m.deleted() ? 1 : 0).field(m.ems_number).field(m.seniority);
    member.field(x.have_rates[p] ? std::string_view(x.rates[p].time_lost) : "");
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

void bind_activity(Statement& s, const ActivityRow& a, const std::array<std::string, 28>& codes) {
  s.integer(a.record).number(a.id).integer(a.slot).integer(month_of_slot(a.slot));
  s.integer(a.level).integer(a.category).kept_text(codes[a.category - 1]).real(a.hours);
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
  if (!x.data02.present) return true;
  constexpr int BATCH = 64;
  const std::string one = "(?, ?, ?, ?, ?, ?, ?, ?, ?)";
  std::string many = "INSERT INTO activity VALUES " + one;
  for (int i = 1; i < BATCH; ++i) many += ", " + one;
  Statement row(x.db, ("INSERT INTO activity VALUES " + one).c_str());
  Statement rows(x.db, many.c_str());
  if (!row.ok() || !rows.ok()) return x.failed("activity");
  std::array<std::string, 28> codes;
  for (int c = 0; c < 28; ++c) codes[c] = x.have_params ? field_text(x.params.categories[c]) : "";
  // The hours of the tenths 0..999 once, as the reader gets them.
  static const std::array<double, 1000> HOURS = [] {
    std::array<double, 1000> h{};
    for (int v = 0; v < 1000; ++v) h[v] = single_decimal(records::HOURS_OF_TENTHS[v]);
    return h;
  }();

  std::vector<ActivityRow> batch;
  batch.reserve(BATCH);
  const std::size_t members = x.data01.file.count();
  for (std::size_t p = 1; p <= members; ++p) {
    const std::size_t group = records::group_start(p);
    for (const records::LevelRecord& l : records::LEVEL_RECORDS) {
      const std::string_view r = x.data02.file.record(group + l.offset);
      if (r.empty()) break;
      const float id = records::number_text(r.substr(0, 5));
      for (int slot = 1; slot <= 12; ++slot) {
        const float rate = x.have_rates[p] ? x.rates[p].rates[slot - 1] : 0.0f;
        for (int j = 1; j <= 14; ++j) {
          const char* field = r.data() + 7 + 3 * (records::value_number(slot, j) - 1);
          const int digits = records::digit_tenths(field);
          const float tenths =
              digits >= 0 ? static_cast<float>(digits) : records::number_text({field, 3});
          if (tenths == 0.0f) continue;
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
            batch.clear();
          }
        }
      }
    }
  }
  for (const ActivityRow& a : batch) {
    bind_activity(row, a, codes);
    if (!row.run()) return x.failed("activity");
  }
  const std::size_t needed = 12 * members;
  if (x.data02.file.count() > needed)
    x.skipped.push_back("DATA02.DAT records " + std::to_string(needed + 1) + "-" +
                        std::to_string(x.data02.file.count()) +
                        ": no member at those groups' records of DATA01.DAT");
  return true;
}

bool export_achievements(Export& x) {
  if (!x.data03.present) return true;
  Statement row(x.db, "INSERT INTO achievements VALUES (?, ?, ?, ?, ?, ?, ?)");
  if (!row.ok()) return x.failed("achievements");
  std::array<std::string, records::TEAM_COUNT> team_names;
  records::TeamsRecord teams;
  if (x.data04.present && !records::read_teams(x.data04.file, 1, teams))
    for (int t = 1; t <= records::TEAM_COUNT; ++t) team_names[t - 1] = field_text(teams.name_of(t));
  records::AchieveRecord a;
  for (std::size_t p = 1; p <= x.data01.file.count(); ++p) {
    if (records::read_achieve(x.data03.file, p, a)) break;
    for (int k = 1; k <= records::LEVEL_COUNT; ++k) {
      const float value = a.date_of_level(k);
      if (value == 0.0f) continue;
      const std::string_view six = std::string_view(a.text).substr(5 + 6 * (k - 1), 6);
      row.integer(static_cast<sqlite3_int64>(p)).number(a.id).integer(k);
      row.text(k < records::FIRST_TEAM_LEVEL ? std::string(records::LEVEL_CAPTIONS[k - 1])
                                            : team_names[k - records::FIRST_TEAM_LEVEL]);
      row.number_date(six).number(value);
      if (!row.run()) return x.failed("achievements");
    }
  }
  x.beyond_members(x.data03, "DATA03.DAT");
  return true;
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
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
  if (sqlite3_open_v2("file:export?vfs=memdb", &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                          SQLITE_OPEN_URI,
                      nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

Database::~Database() { sqlite3_close(db_); }

bool fill(sqlite3* db, const fs::path& dir, std::vector<std::string>& skipped,
          std::string& error, bool include_private, std::mutex* opening) {
  if (!db) {
    error = "cannot make a database in memory";
    return false;
  }
  Export x(db, dir, skipped, error);
  x.include_private = include_private;
  std::unique_lock<std::mutex> opened;
  if (opening) opened = std::unique_lock<std::mutex>(*opening);
  x.open(x.data00, "DATA00.DAT", records::PARAMS_LENGTH);
  x.open(x.data01, "DATA01.DAT", records::PERSON_LENGTH);
  x.open(x.idx, "DATA01.IDX", records::INDEX_LENGTH);
  x.open(x.data02, "DATA02.DAT", records::ACTIVITY_LENGTH);
  x.open(x.data03, "DATA03.DAT", records::ACHIEVE_LENGTH);
  x.open(x.data04, "DATA04.DAT", records::TEAMS_LENGTH);
  x.open(x.data05, "DATA05.DAT", records::RATES_LENGTH);
  x.open(x.eodctl, "EODCTL.DAT", records::CONTROL_LENGTH);
  if (opened) opened.unlock();

  if (!exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", error)) return false;
  if (!exec(db, schema(include_private).c_str(), error)) return false;
  if (!export_params(x) || !export_control(x) || !export_index(x) || !export_rates(x) ||
      !export_members(x) || !export_activity(x) || !export_achievements(x))
    return false;
  for (Source* s : {&x.data00, &x.data01, &x.idx, &x.data02, &x.data03, &x.data04, &x.data05,
                    &x.eodctl}) {
    if (s->present && s->file.changed()) {
      error = s->file.name() + " changed while it was read";
      return false;
    }
  }
  return exec(db, "COMMIT", error);
}

}  // namespace exporter
