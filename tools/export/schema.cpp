// The tables and views of the exported department, as SQL. The comments go into
// the database with the statements, so a reader of the database finds them there.
#include "tools/export/export.h"

#include <sstream>

namespace exporter {

namespace {

constexpr std::string_view SCHEMA = R"sql(-- trainrec export: the department's files as tables.
-- Texts are UTF-8 (bytes above 127 as code page 437, control bytes as blanks),
-- without the blanks that fill a field on the right. A date is kept as its six
-- characters MMDDYY and, in the column after it, as an ISO date YYYY-MM-DD: years
-- 30-99 are 1930-1999, 00-29 are 2000-2029; NULL when the field is blank, 0 or no
-- date of the calendar. Numbers kept as text are numbers, read as the reports read
-- them (all blanks is 0); a single-precision value is the shortest decimal that
-- reads back to the same value. The columns marked private (social security
-- number, birth date, driver's licence, height, weight, eyes, hair, race,
-- religion, identifying marks) are left out unless the export is told --private.

CREATE TABLE members (            -- DATA01.DAT, one row a record
  record INTEGER PRIMARY KEY,     -- the record number, from 1
  id INTEGER NOT NULL,            -- bytes 1-5
  name TEXT NOT NULL,             -- 6-25
  street TEXT NOT NULL,           -- 26-55
  city TEXT NOT NULL,             -- 56-72
  state TEXT NOT NULL,            -- 73-74
  zip TEXT NOT NULL,              -- 75-79, five digits as printed ('01234'); '' none
  area_code TEXT NOT NULL,        -- 80-82, three digits as printed ('000' none)
  exchange TEXT NOT NULL,         -- 83-85, three digits ('000' none)
  line_number TEXT NOT NULL,      -- 86-89, four digits
  phone TEXT NOT NULL,            -- the telephone as the lists print it, '708-313-0739'
  ssn1 TEXT NOT NULL,             -- private: 90-92, social security number, three digits
  ssn2 TEXT NOT NULL,             -- private: 93-94, two digits
  ssn3 TEXT NOT NULL,             -- private: 95-98, four digits
  ssn TEXT NOT NULL,              -- private: as printed, '123-45-6789'
  birth_date TEXT NOT NULL,       -- private: 99-104
  birth_date_iso TEXT,            -- private: the same as an ISO date
  licence TEXT NOT NULL,          -- private: 105-119, driver's licence
  inventory INTEGER NOT NULL,     -- 120-123
  height INTEGER NOT NULL,        -- private: 124-126
  weight INTEGER NOT NULL,        -- private: 127-129
  eyes TEXT NOT NULL,             -- private: 130-132
  hair TEXT NOT NULL,             -- private: 133-135
  race TEXT NOT NULL,             -- private: 136-138
  religion TEXT NOT NULL,         -- private: 139-142
  id_marks TEXT NOT NULL,         -- private: 143-164, identifying marks
  rank TEXT NOT NULL,             -- 165-168
  shift TEXT NOT NULL,            -- 169-173, the present assignment
  superior TEXT NOT NULL,         -- 174-187
  service_date TEXT NOT NULL,     -- 188-193, entered fire service
  service_date_iso TEXT,
  appointed_date TEXT NOT NULL,   -- 194-199, appointed to this department
  appointed_date_iso TEXT,
  cert_level TEXT NOT NULL,       -- 200-205
  cert_expires TEXT NOT NULL,     -- 206-211
  cert_expires_iso TEXT,
  ems_level TEXT NOT NULL,        -- 212-214, empty when no EMS certification
  ems_expires TEXT NOT NULL,      -- 215-220
  ems_expires_iso TEXT,
  manual_issued TEXT NOT NULL,    -- 221, Y or N
  manual_date TEXT NOT NULL,      -- 222-227
  manual_date_iso TEXT,
  team_1 INTEGER NOT NULL,        -- 228-239, six special-team numbers, 0 none
  team_2 INTEGER NOT NULL,
  team_3 INTEGER NOT NULL,
  team_4 INTEGER NOT NULL,
  team_5 INTEGER NOT NULL,
  team_6 INTEGER NOT NULL,
  mcs1_done TEXT NOT NULL,        -- 240, first MCS evaluation, Y or N
  mcs2_done TEXT NOT NULL,        -- 241
  past_departments TEXT NOT NULL, -- 242-292
  date_1 TEXT NOT NULL,           -- 293-340, eight dates kept as numbers;
  date_1_iso TEXT,                --   parameters 'date caption' 1-8 name them
  date_2 TEXT NOT NULL,
  date_2_iso TEXT,
  date_3 TEXT NOT NULL,
  date_3_iso TEXT,
  date_4 TEXT NOT NULL,
  date_4_iso TEXT,
  date_5 TEXT NOT NULL,
  date_5_iso TEXT,
  date_6 TEXT NOT NULL,
  date_6_iso TEXT,
  date_7 TEXT NOT NULL,
  date_7_iso TEXT,
  date_8 TEXT NOT NULL,
  date_8_iso TEXT,
  degree TEXT NOT NULL,           -- 341, Y or N
  degree_type TEXT NOT NULL,      -- 342-344
  college TEXT NOT NULL,          -- 345-367
  degree_date TEXT NOT NULL,      -- 368-373, kept as a number
  degree_date_iso TEXT,
  skills TEXT NOT NULL,           -- 374-413
  goals TEXT NOT NULL,            -- 414-460
  preferred TEXT NOT NULL,        -- 461-495, preferred operations
  status TEXT NOT NULL,           -- 496
  deleted INTEGER NOT NULL,       -- 1 when the status is D: no report lists the member
  ems_number TEXT NOT NULL,       -- 497-505
  seniority TEXT NOT NULL,        -- 506-508, leading blanks kept: the lists sort it as text
  time_lost TEXT NOT NULL         -- DATA05.DAT bytes 174-194; empty without a rate record
);

CREATE TABLE department_index ( -- DATA01.IDX as it stands, in its order
  entry INTEGER PRIMARY KEY,      -- the entry number, from 1
  id_key TEXT NOT NULL,           -- bytes 1-5, the ID right-aligned
  id INTEGER NOT NULL,            -- the same as a number
  record INTEGER NOT NULL         -- 6-11, the DATA01.DAT record it names
);

CREATE TABLE control (            -- EODCTL.DAT record 1
  entry_count INTEGER NOT NULL,   -- the index entries the lookup by ID searches
  value_1 REAL NOT NULL,          -- bytes 1-4, the entry count as stored
  value_2 REAL NOT NULL,          -- 5-40, nine further values no report uses
  value_3 REAL NOT NULL,
  value_4 REAL NOT NULL,
  value_5 REAL NOT NULL,
  value_6 REAL NOT NULL,
  value_7 REAL NOT NULL,
  value_8 REAL NOT NULL,
  value_9 REAL NOT NULL,
  value_10 REAL NOT NULL
);

CREATE TABLE parameters (         -- DATA00.DAT record 1
  kind TEXT NOT NULL,             -- 'category' 1-28, 'date caption' 1-8, 'evaluation' 1-2
  number INTEGER NOT NULL,
  text TEXT NOT NULL
);

CREATE TABLE activity (           -- DATA02.DAT: one row a value that holds hours
  record INTEGER NOT NULL,        -- the member's DATA01.DAT record
  id INTEGER NOT NULL,            -- bytes 1-5 of the activity record
  slot INTEGER NOT NULL,          -- month of the record year: 1 is July, 12 June
  month INTEGER NOT NULL,         -- the calendar month, 1 January
  level INTEGER NOT NULL,         -- 1-3
  category INTEGER NOT NULL,      -- 1-28
  code TEXT NOT NULL,             -- the category's code
  hours REAL NOT NULL,            -- the stored tenths / 10
  dollars REAL                    -- at the member's rate of the month, rounded half up to
                                  --   the cent as the training hour summary prices a value;
                                  --   NULL without a rate record
);

CREATE TABLE rates (              -- DATA05.DAT: twelve rows a record
  record INTEGER NOT NULL,        -- the record number, the member's DATA01.DAT record
  id INTEGER NOT NULL,            -- bytes 1-5
  slot INTEGER NOT NULL,          -- 1 July ... 12 June
  month INTEGER NOT NULL,         -- the calendar month
  rate REAL NOT NULL,             -- 6-89, dollars an hour
  further REAL NOT NULL           -- 90-173, the further number of the same place, unused
);

CREATE TABLE achievements (       -- DATA03.DAT: one row a level reached
  record INTEGER NOT NULL,        -- the record number, the member's DATA01.DAT record
  id INTEGER NOT NULL,            -- bytes 1-5
  level INTEGER NOT NULL,         -- 1-35; 21-35 certify for teams 1-15
  caption TEXT NOT NULL,          -- the level's caption, a team's name for 21-35
  date TEXT NOT NULL,             -- the six characters as stored
  date_iso TEXT,
  date_number INTEGER NOT NULL    -- the date as the reports read it, MMDDYY as a number
);
CREATE INDEX achievements_of_member ON achievements (record, level);

CREATE TABLE teams (              -- DATA04.DAT record 1
  number INTEGER PRIMARY KEY,     -- 1-15
  name TEXT NOT NULL
);

-- Hours and dollars of a member, month and level, as the training hour summary
-- adds them up; members marked deleted are left out, as in every report.
CREATE VIEW member_hours AS
SELECT a.record, a.id, m.name, a.month, a.slot, a.level,
       round(sum(a.hours), 1) AS hours, round(sum(a.dollars), 2) AS dollars
FROM activity a JOIN members m ON m.record = a.record
WHERE m.deleted = 0
GROUP BY a.record, a.slot, a.level;

-- The certification and EMS expiration dates the check lists look at: members not
-- deleted, an EMS date only with an EMS level.
CREATE VIEW expirations AS
SELECT record, id, name, 'certification' AS kind, cert_level AS level,
       cert_expires AS date, cert_expires_iso AS date_iso
FROM members WHERE deleted = 0 AND cert_expires_iso IS NOT NULL
UNION ALL
SELECT record, id, name, 'EMS', ems_level, ems_expires, ems_expires_iso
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

}  // namespace

std::string_view schema() { return SCHEMA; }

// A column line of the members table marked private.
bool private_column(std::string_view line) { return line.find("-- private:") != line.npos; }

// The lines of the schema, each with its line end.
std::vector<std::string> schema_lines() {
  std::vector<std::string> lines;
  std::istringstream in{std::string(SCHEMA)};
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

std::string schema(bool include_private) {
  std::string out;
  for (const std::string& line : schema_lines())
    if (include_private || !private_column(line)) out += line;
  return out;
}

const std::vector<MemberColumn>& member_columns() {
  static const std::vector<MemberColumn> columns = [] {
    std::vector<MemberColumn> c;
    bool in_members = false;
    for (const std::string& line : schema_lines()) {
      if (line.starts_with("CREATE TABLE members (")) {
        in_members = true;
      } else if (in_members && line.starts_with(");")) {
        break;
      } else if (in_members) {
        const std::size_t from = line.find_first_not_of(' ');
        if (from == std::string::npos || line.compare(from, 2, "--") == 0) continue;
        const std::size_t to = line.find(' ', from);
        c.push_back({line.substr(from, to - from), private_column(line)});
      }
    }
    return c;
  }();
  return columns;
}

const std::vector<std::string>& table_names() {
  static const std::vector<std::string> names = {
      "members", "department_index", "control",       "parameters",  "activity",
      "rates",   "achievements",     "teams",         "member_hours", "expirations",
      "teams_members", "member_dates"};
  return names;
}

}  // namespace exporter
