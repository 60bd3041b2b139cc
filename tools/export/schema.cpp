// The tables and views of the exported department, as SQL. The columns that hold
// a field of the department's files are made from the table of fields: their
// names, their types by the field's kind and, in their comments, where the field
// stands and what it holds. The comments go into the database with the
// statements, so a reader of the database finds them there.
#include <sstream>

#include "tools/export/export.h"

namespace exporter {

namespace {

using records::File;
using records::Kind;

// schema(bool) runs over this text too and drops a line holding "-- private:", so the wording here
// must not contain that exact mark; the "--private." of the last line does not match it.
constexpr std::string_view PREFACE = R"sql(-- trainrec export: the department's files as tables.
-- Texts are UTF-8 (bytes above 127 as code page 437, control bytes as blanks),
-- without the blanks that fill a field on the right. A date is kept as its six
-- characters MMDDYY and, in the column after it, as an ISO date YYYY-MM-DD: years
-- 30-99 are 1930-1999, 00-29 are 2000-2029; NULL when the field is blank, 0 or no
-- date of the calendar. Numbers kept as text are numbers, read as the reports read
-- them (all blanks is 0); a single-precision value is the shortest decimal that
-- reads back to the same value. The columns marked private (social security
-- number, birth date, driver's licence, height, weight, eyes, hair, race,
-- religion, identifying marks) are left out unless the export is told --private.
)sql";

// The column names here must match those members_table() and make_tables() produce from the table
// of fields: SQLite makes a view with an unknown column and fails when it is queried. For the same
// reason no view may name a private column, which an export without them lacks. In teams_members
// the level is 20 plus the team's number, so team 3 is certified by level 23; that condition
// stands in the ON clause, so that a member who serves without the certification keeps a row and
// gets NC.
constexpr std::string_view VIEWS =
    R"sql(-- Hours and dollars of a member, month and level, as the training hour summary
-- adds them up; members marked deleted are left out, as in every report.
CREATE VIEW member_hours AS
SELECT a.record, a.id, m.name, m.shift, m.rank, a.month, a.slot, a.level,
       round(sum(a.hours), 1) AS hours, round(sum(a.dollars), 2) AS dollars
FROM activity a JOIN members m ON m.record = a.record
WHERE m.deleted = 0
GROUP BY a.record, a.slot, a.level;

-- The certification and EMS expiration dates the check lists look at: members not
-- deleted, an EMS date only with an EMS level.
CREATE VIEW expirations AS
SELECT record, id, name, shift, rank, 'certification' AS kind, cert_level AS level,
       cert_expires AS date, cert_expires_iso AS date_iso
FROM members WHERE deleted = 0 AND cert_expires_iso IS NOT NULL
UNION ALL
SELECT record, id, name, shift, rank, 'EMS', ems_level, ems_expires, ems_expires_iso
FROM members WHERE deleted = 0 AND ems_level <> '' AND ems_expires_iso IS NOT NULL;

-- The special teams as the team assignment list shows them: every member not
-- deleted who serves on a team or holds its certification. mark is NC for a member
-- who serves without the certification, ** for one certified who does not serve.
CREATE VIEW teams_members AS
SELECT t.number AS team, t.name AS team_name, m.record, m.id, m.name,
       t.number IN (m.team_1, m.team_2, m.team_3, m.team_4, m.team_5, m.team_6) AS serves,
       a.date AS certified, a.date_iso AS certified_iso,
       CASE WHEN t.number NOT IN (m.team_1, m.team_2, m.team_3, m.team_4, m.team_5, m.team_6)
            THEN '**' WHEN a.record IS NULL THEN 'NC' ELSE '' END AS mark
FROM teams t JOIN members m ON m.deleted = 0
LEFT JOIN achievements a ON a.record = m.record AND a.level = 20 + t.number AND a.date_number > 0
WHERE t.number IN (m.team_1, m.team_2, m.team_3, m.team_4, m.team_5, m.team_6)
   OR a.record IS NOT NULL;

-- The eight further dates of every member not deleted, named by their captions
-- (DATA00.DAT); a date never set is its stored text with date_iso NULL.
CREATE VIEW member_dates AS
WITH n(number) AS (VALUES (1), (2), (3), (4), (5), (6), (7), (8))
SELECT m.record, m.id, m.name, n.number, coalesce(p.text, '') AS caption,
       CASE n.number WHEN 1 THEN m.date_1 WHEN 2 THEN m.date_2 WHEN 3 THEN m.date_3
         WHEN 4 THEN m.date_4 WHEN 5 THEN m.date_5 WHEN 6 THEN m.date_6
         WHEN 7 THEN m.date_7 ELSE m.date_8 END AS date,
       CASE n.number WHEN 1 THEN m.date_1_iso WHEN 2 THEN m.date_2_iso WHEN 3 THEN m.date_3_iso
         WHEN 4 THEN m.date_4_iso WHEN 5 THEN m.date_5_iso WHEN 6 THEN m.date_6_iso
         WHEN 7 THEN m.date_7_iso ELSE m.date_8_iso END AS date_iso
FROM members m CROSS JOIN n
LEFT JOIN parameters p ON p.kind = 'date caption' AND p.number = n.number
WHERE m.deleted = 0
ORDER BY m.record, n.number;
)sql";

// The type of the column of a field of the kind.
std::string type_of(Kind k) {
  // NOT NULL fits because a blank field still has a value, 0 for a number and empty text
  // otherwise. Both date kinds fall to the default and stay text, which keeps the leading zero of
  // a date such as 070195; a kind added later becomes text too unless it is named here.
  switch (k) {
    case Kind::NUMBER:
    case Kind::ZERO_FILLED:
      return "INTEGER NOT NULL";
    case Kind::DECIMAL:
    case Kind::SINGLE:
    case Kind::TENTHS:
      return "REAL NOT NULL";
    default:
      return "TEXT NOT NULL";
  }
}

// members_table() asks this to decide whether an ISO column follows a field. The achievements
// table does not use it and adds its date_iso by hand.
bool is_date(Kind k) { return k == Kind::DATE || k == Kind::NUMBER_DATE; }

// A column of a field is commented with where the field stands at "{at}" ("6-25";
// "bytes 1-5" for the first one a table names, or one of another file) and, when
// the comment ends in a line end, the field's note after it.
constexpr std::string_view AT_AND_NOTE = "{at}\n";

// Collects the columns of one table in the order of the calls, which is their order in the SQL as
// well. The order also decides which comment says "bytes", so moving a field to the front changes
// the comments of its neighbours.
class TableMaker {
 public:
  TableMaker(std::string_view name, File file) : file_(file) {
    table_.name = name;
    table_.file = file;
  }

  void add(Column c) { table_.columns.push_back(std::move(c)); }

  // A column of its own.
  void own(std::string_view name, std::string_view type, Source source, std::string comment = {}) {
    // The column gets no field and is not private. A private column that is not a field, such as
    // ssn, has to go through add() with is_private set.
    add({.name = std::string(name),
         .type = std::string(type),
         .source = source,
         .comment = std::move(comment)});
  }
  // Repetition i of field f, or all of them (as rows) for i < 0; commented with
  // comment, where "{at}" stands for its place, and then with its note at AT_AND_NOTE.
  void field(const records::Field& f, int i, std::string_view name = {},
             std::string_view comment = AT_AND_NOTE, std::string_view type = {}) {
    // With i < 0 the repetitions become rows, so one column under the plain field name holds them
    // all; otherwise records::field_name names the column of the single repetition. An empty name
    // or type means the one derived from the field.
    const std::string named = i < 0 ? std::string(f.name) : records::field_name(f, i);
    // The address of f is kept in the column, so f must be an entry of the lasting table of fields
    // and not a copy.
    Column c{.name = name.empty() ? named : std::string(name),
             .type = type.empty() ? type_of(f.kind) : std::string(type),
             .field = &f,
             .repetition = i,
             .source = Source::FIELD,
             .is_private = f.personal};
    // A field spread over several columns is commented at its first one; the later ones stay
    // without a comment, which lets statement() put the further lines of that comment beside them.
    if (i <= 0) c.comment = commented(f, comment);
    add(std::move(c));
  }

  Table made() { return std::move(table_); }

 private:
  // Puts the place into the comment. For a place 6-25, the first field of the table's own file
  // gives "bytes 6-25" and a later one "6-25"; a field of another file gives that file's name and
  // "bytes 6-25", and leaves placed_ as it was, so the next own field is not affected.
  std::string commented(const records::Field& f, std::string_view comment) {
    std::string at = records::bytes_text(f);
    const bool other = f.file != file_;
    if (other || !placed_) at = "bytes " + at;
    if (other) at = std::string(records::file_name(f.file)) + " " + at;
    if (!other) placed_ = true;
    std::string text(comment);
    if (const std::size_t n = text.find("{at}"); n != std::string::npos) text.replace(n, 4, at);
    // The line end is a mark and not text: it is taken off before the note is joined with a comma,
    // and comes off as well when the field has no note. A line end inside the note stays and makes
    // a further line in statement().
    if (text.ends_with("\n")) {
      text.pop_back();
      if (!f.note.empty()) text += ", " + std::string(f.note);
    }
    return text;
  }

  File file_;
  bool placed_ = false;  // a column has said "bytes" already
  Table table_;
};

// Follows the order of the fields in the file, with a column for each repetition, and sets the
// derived columns right behind the field they belong to. A field not in the export is passed over
// together with its derived columns.
Table members_table() {
  TableMaker t("members", File::PERSONNEL);
  t.own("record", "INTEGER PRIMARY KEY", Source::RECORD, "the record number, from 1");
  for (const records::Field& f : records::fields_of(File::PERSONNEL)) {
    if (!f.in_export()) continue;
    for (int i = 0; i < f.count; ++i) {
      t.field(f, i);
      // The type lacks NOT NULL because a blank or impossible date has no ISO form. The private
      // mark follows the field's, or a private date would still be readable in its ISO column.
      if (is_date(f.kind))
        t.add({.name = records::field_name(f, i) + "_iso",
               .type = "TEXT",
               .field = &f,
               .repetition = i,
               .source = Source::ISO_DATE,
               .comment = f.personal ? "the same as an ISO date" : "",
               .is_private = f.personal});
    }
    // The derived columns hang on the name of a field, and come after all its repetitions. If the
    // field is renamed in the table of fields, the column is silently no longer made.
    if (f.name == "line_number")
      t.own("phone", "TEXT NOT NULL", Source::PHONE,
            "the telephone as the lists print it, '708-313-0739'");
    if (f.name == "ssn3")
      t.add({.name = "ssn",
             .type = "TEXT NOT NULL",
             .source = Source::SSN,
             .comment = "as printed, '123-45-6789'",
             .is_private = true});
    // The views leave out members by this column, so they depend on it being made.
    if (f.name == "status")
      t.own("deleted", "INTEGER NOT NULL", Source::DELETED,
            "1 when the status is D: no report lists the member");
  }
  // This field comes from another file, so its comment names that file. It also closes the table:
  // the last column must not be private, since dropping its line would leave a comma before the
  // closing parenthesis.
  t.field(records::field(File::RATES, "time_lost"), 0, {}, "{at}; empty without a rate record");
  return t.made();
}

// The order here is that of the statements and of table_names(). The members table must stay
// first, because member_columns() takes the front one.
std::vector<Table> make_tables() {
  std::vector<Table> tables;
  tables.push_back(members_table());

  TableMaker index("department_index", File::INDEX);
  index.own("entry", "INTEGER PRIMARY KEY", Source::OWN, "the entry number, from 1");
  index.field(records::field(File::INDEX, "id_key"), 0);
  index.own("id", "INTEGER NOT NULL", Source::OWN, "the same as a number");
  // The type is given outright, so the column is an integer whatever kind the field has.
  index.field(records::field(File::INDEX, "record"), 0, {}, AT_AND_NOTE, "INTEGER NOT NULL");
  tables.push_back(index.made());

  TableMaker control("control", File::CONTROL);
  control.own("entry_count", "INTEGER NOT NULL", Source::OWN,
              "the index entries the lookup by ID searches");
  control.field(records::field(File::CONTROL, "value_1"), 0);
  // The repetitions become columns here, not rows, as the table describes a single record; the
  // comment with the place stands at the first of them.
  const records::Field& further = records::field(File::CONTROL, "value");
  for (int i = 0; i < further.count; ++i) control.field(further, i);
  tables.push_back(control.made());

  TableMaker params("parameters", File::PARAMS);
  // Becomes a list such as 'category' 1-N, 'date caption' 1-8, with the counts taken from the
  // fields. The view member_dates looks for the kind 'date caption' in exactly this spelling, so
  // the name of the field and the view must change together.
  std::string kinds;
  for (const records::Field* f : PARAMETERS)
    kinds +=
        (kinds.empty() ? "'" : ", '") + std::string(f->name) + "' 1-" + std::to_string(f->count);
  params.own("kind", "TEXT NOT NULL", Source::OWN, kinds);
  params.own("number", "INTEGER NOT NULL", Source::OWN);
  params.own("text", "TEXT NOT NULL", Source::OWN);
  tables.push_back(params.made());

  TableMaker activity("activity", File::ACTIVITY);
  activity.own("record", "INTEGER NOT NULL", Source::OWN, "the member's DATA01.DAT record");
  activity.field(records::field(File::ACTIVITY, "id"), -1, {}, "{at} of the activity record");
  // Slot and month tell the same thing in two orders: slot 1 is month 7, slot 6 is month 12, slot
  // 7 is month 1 and slot 12 is month 6.
  activity.own("slot", "INTEGER NOT NULL", Source::OWN,
               "month of the record year: 1 is July, 12 June");
  activity.own("month", "INTEGER NOT NULL", Source::OWN, "the calendar month, 1 January");
  activity.own("level", "INTEGER NOT NULL", Source::OWN, "1-3");
  activity.own("category", "INTEGER NOT NULL", Source::OWN, "1-28");
  activity.own("code", "TEXT NOT NULL", Source::OWN, "the category's code");
  activity.field(records::field(File::ACTIVITY, "hours"), -1, {}, "the stored tenths / 10");
  // May be NULL, unlike the hours; sum() in member_hours skips such values and gives NULL when a
  // whole group has none. As this is the last column, the second and third line of its comment are
  // written below it, before the closing parenthesis.
  activity.own("dollars", "REAL", Source::OWN,
               "at the member's rate of the month, rounded half up to\n"
               "  the cent as the training hour summary prices a value;\n"
               "  NULL without a rate record");
  tables.push_back(activity.made());

  TableMaker rates("rates", File::RATES);
  rates.own("record", "INTEGER NOT NULL", Source::OWN,
            "the record number, the member's DATA01.DAT record");
  rates.field(records::field(File::RATES, "id"), -1);
  rates.own("slot", "INTEGER NOT NULL", Source::OWN, "1 July ... 12 June");
  rates.own("month", "INTEGER NOT NULL", Source::OWN, "the calendar month");
  // Repetition -1 makes a single column of the monthly rates, one value in each of the record's
  // twelve rows.
  rates.field(records::field(File::RATES, "rate"), -1);
  rates.field(records::field(File::RATES, "further"), -1);
  tables.push_back(rates.made());

  TableMaker achievements("achievements", File::ACHIEVEMENTS);
  achievements.own("record", "INTEGER NOT NULL", Source::OWN,
                   "the record number, the member's DATA01.DAT record");
  achievements.field(records::field(File::ACHIEVEMENTS, "id"), -1);
  // The view teams_members relies on this numbering: level 21 is team 1 and level 35 is team 15.
  achievements.own("level", "INTEGER NOT NULL", Source::OWN, "1-35; 21-35 certify for teams 1-15");
  achievements.own("caption", "TEXT NOT NULL", Source::OWN,
                   "the level's caption, a team's name for 21-35");
  achievements.field(records::field(File::ACHIEVEMENTS, "date"), -1, {},
                     "the six characters as stored");
  achievements.own("date_iso", "TEXT", Source::OWN);
  // teams_members takes a level as certified when this number is above 0, so a date of blanks or
  // zeros does not count.
  achievements.own("date_number", "INTEGER NOT NULL", Source::OWN,
                   "the date as the reports read it, MMDDYY as a number");
  tables.push_back(achievements.made());

  TableMaker teams("teams", File::TEAMS);
  teams.own("number", "INTEGER PRIMARY KEY", Source::OWN, "1-15");
  teams.field(records::field(File::TEAMS, "name"), -1, {}, "");
  tables.push_back(teams.made());
  return tables;
}

// The first line of each table's statement, the file's name at "{file}".
std::string_view opening(std::string_view table) {
  // The names must be those given in make_tables(). A table not named here falls through to the
  // last line and would be made a second time as teams. Each text has to hold "{file}", because
  // statement() replaces it without looking whether it was found.
  if (table == "members") return "CREATE TABLE members (            -- {file}, one row a record";
  if (table == "department_index")
    return "CREATE TABLE department_index ( -- {file} as it stands, in its order";
  if (table == "control") return "CREATE TABLE control (            -- {file} record 1";
  if (table == "parameters") return "CREATE TABLE parameters (         -- {file} record 1";
  if (table == "activity")
    return "CREATE TABLE activity (           -- {file}: one row a value that holds hours";
  if (table == "rates") return "CREATE TABLE rates (              -- {file}: twelve rows a record";
  if (table == "achievements")
    return "CREATE TABLE achievements (       -- {file}: one row a level reached";
  return "CREATE TABLE teams (              -- {file} record 1";
}

// The comment of a column line starts at column 35.
constexpr std::size_t COMMENT_AT = 34;

std::string comment_line(std::string line, std::string_view comment) {
  // "  entry INTEGER PRIMARY KEY," has 28 characters and gets 6 blanks; a line of 34 or more gets
  // one, so its comment starts further right but never touches the code.
  line.append(line.size() < COMMENT_AT ? COMMENT_AT - line.size() : 1, ' ');
  return line + "-- " + std::string(comment) + "\n";
}

// Writes one line for a column, which schema(bool) needs in order to leave a private column out by
// dropping its line.
std::string statement(const Table& t) {
  std::string opening_line(opening(t.name));
  opening_line.replace(opening_line.find("{file}"), 6, records::file_name(t.file));
  std::string sql = opening_line + "\n";
  // A queue between columns. With the comment "a\nb" on one column, a next column without a
  // comment shows "b"; if the next has its own comment, "b" is put on a line by itself before it.
  std::vector<std::string> further;  // the further lines of a comment, for the columns after
  for (std::size_t n = 0; n < t.columns.size(); ++n) {
    const Column& c = t.columns[n];
    std::vector<std::string> lines;
    std::istringstream in(c.comment);
    // An empty comment gives no lines at all, which is how a column is known to be free for a
    // waiting line.
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.empty() && !further.empty()) {
      lines.push_back(further.front());
      further.erase(further.begin());
    } else if (!lines.empty()) {
      // Lines still waiting are written before this column's line, so they stay under the column
      // they belong to and do not mix with the new comment.
      for (const std::string& l : further) sql += comment_line("", l);
      // The rest must be copied before the next statement cuts lines down to its first.
      further.assign(lines.begin() + 1, lines.end());
      lines.resize(1);
    }
    // Put in front after the lines are shared out, so that a private column without a comment can
    // still take a waiting line, and the mark follows "-- " directly, where private_column() looks
    // for it.
    if (c.is_private) lines.insert(lines.begin(), "private:");
    std::string comment;
    for (const std::string& l : lines) comment += (comment.empty() ? "" : " ") + l;
    // The comma has to stand before the comment, which runs to the end of the line and would
    // swallow it.
    const std::string line = "  " + c.name + " " + c.type + (n + 1 < t.columns.size() ? "," : "");
    sql += comment.empty() ? line + "\n" : comment_line(line, comment);
  }
  for (const std::string& l : further) sql += comment_line("", l);
  sql += ");\n";
  // Serves the join in teams_members, which looks up achievements by record and level together.
  if (t.name == "achievements")
    sql += "CREATE INDEX achievements_of_member ON achievements (record, level);\n";
  return sql;
}

// What the export was made of, for trainrec import.
constexpr std::string_view EXPORTED_FROM_TABLE =
    R"sql(CREATE TABLE exported_from (      -- what the export was made of, for trainrec import
  file TEXT PRIMARY KEY,            -- a department file, DATA00.DAT ... EODCTL.DAT; in a CSV
                                    -- export also each view's CSV file
  bytes INTEGER,                    -- its size in bytes; NULL for a missing file or a view
  sha256 TEXT                       -- its SHA-256; of a view's file, of the values it holds
);
)sql";

// The order of tables, exported_from and views is repeated by hand in table_names(), so the two
// must be changed together.
std::string make_schema() {
  std::string sql(PREFACE);
  for (const Table& t : tables()) sql += "\n" + statement(t);
  return sql + "\n" + std::string(EXPORTED_FROM_TABLE) + "\n" + std::string(VIEWS);
}

// A column line of the members table marked private.
bool private_column(std::string_view line) { return line.find("-- private:") != line.npos; }

}  // namespace

// Built at the first call and kept to the end of the program, so references to the tables and
// their columns stay valid; the other lists here are derived from it.
const std::vector<Table>& tables() {
  static const std::vector<Table> made = make_tables();
  return made;
}

// The view returned points into the static string, which is why it may be kept without a copy.
std::string_view schema() {
  static const std::string sql = make_schema();
  return sql;
}

std::string schema(bool include_private) {
  std::string out;
  // The braces are needed: with parentheses this would declare a function named in.
  std::istringstream in{std::string(schema())};
  // The full text ends with a line end, so with include_private the result equals schema()
  // character for character.
  for (std::string line; std::getline(in, line);)
    if (include_private || !private_column(line)) out += line + "\n";
  return out;
}

const std::vector<MemberColumn>& member_columns() {
  static const std::vector<MemberColumn> columns = [] {
    std::vector<MemberColumn> c;
    // Private columns are listed too, with their mark; a caller that wants those of an export
    // without them has to filter.
    for (const Column& column : tables().front().columns)
      c.push_back({column.name, column.is_private});
    return c;
  }();
  return columns;
}

const std::vector<std::string>& table_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Table& t : tables()) n.push_back(t.name);
    n.emplace_back(EXPORTED_FROM);
    // These names must match the CREATE VIEW statements in VIEWS, in the same order; a view added
    // there is not listed until it is added here.
    for (const char* view : {"member_hours", "expirations", "teams_members", "member_dates"})
      n.push_back(view);
    return n;
  }();
  return names;
}

}  // namespace exporter
