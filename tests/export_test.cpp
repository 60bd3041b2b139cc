// trainrec export: the values of the fields as the tables hold them, the demo
// department to SQLite and CSV (the CSV loaded back with the sqlite3 command gives
// the same rows), the tables against what the reports print from the same files,
// and the refusals that keep a department and an existing output as they were.
#include "tools/export/export.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "harness.h"
#include "members.h"
#include "outside/sort.h"
#include "records/sortreq.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace fs = std::filesystem;

namespace {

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

std::string one(sqlite3* db, const std::string& sql) {
  std::vector<std::string> r = rows(db, sql);
  return r.size() == 1 ? r[0] : "(" + std::to_string(r.size()) + " rows)";
}

// The department in the current directory, exported in-process.
struct Exported {
  exporter::Database db;
  std::vector<std::string> skipped;
  std::string error;
  explicit Exported(bool include_private = true) {
    EXPECT_TRUE(exporter::fill(db.handle(), ".", skipped, error, include_private)) << error;
  }
  std::string value(const std::string& sql) { return one(db.handle(), sql); }
};

void patch(const char* file, std::size_t length, std::size_t n, int from, std::string_view bytes) {
  std::string s = command::read(file);
  s.replace((n - 1) * length + from - 1, bytes.size(), bytes);
  kit::write_bytes(file, s);
}

}  // namespace

TEST(Export, Values) {
  EXPECT_EQ(exporter::single_decimal(0.1f), 0.1);
  EXPECT_EQ(exporter::single_decimal(10.25f), 10.25);
  EXPECT_EQ(exporter::single_decimal(1.0f / 3.0f), 0.33333334);

  struct Date {
    const char* mmddyy;
    std::optional<std::string> iso;
  };
  const Date dates[] = {
      {"031585", "1985-03-15"}, {"022988", "1988-02-29"}, {"022985", std::nullopt},
      {"022900", "2000-02-29"}, {"123129", "2029-12-31"}, {"010130", "1930-01-01"},
      {"      ", std::nullopt}, {"000000", std::nullopt}, {"13 185", std::nullopt},
      {"043185", std::nullopt}, {"1315", std::nullopt},
  };
  for (const Date& d : dates) EXPECT_EQ(exporter::iso_date(d.mmddyy), d.iso) << d.mmddyy;

  EXPECT_EQ(exporter::csv_field("SMITH", false), "SMITH");
  EXPECT_EQ(exporter::csv_field("SMITH, JOHN", false), "\"SMITH, JOHN\"");
  EXPECT_EQ(exporter::csv_field("6\" HOSE", false), "\"6\"\" HOSE\"");
  EXPECT_EQ(exporter::csv_field("A\r\nB", false), "\"A\r\nB\"");
  EXPECT_EQ(exporter::csv_field("", false), "\"\"");
  EXPECT_EQ(exporter::csv_field("", true), "");
}

// Each field case planted in a small department, and what the tables hold.
TEST(Export, FieldCases) {
  kit::ScratchDir dir;
  kit::Department d;
  for (int id : {10, 20, 30}) {
    kit::Member m = test_members::member(id, "MEMBER " + std::to_string(id))
                        .seniority("  7")
                        .shift(id == 10 ? "A" : "B")
                        .rank(id == 10 ? "CAPT" : "FF");
    m.cert_level = "FF II";
    m.cert_expires = "041085";
    d.members.push_back(m);
    d.rates.push_back({});
    d.activity.emplace_back().set(1, 1, 9, 25);  // 2.5 hours in March
    d.rates.back().rates.fill("10.33");
  }
  d.members[1].status = "D";
  d.params.categories[0] = "FIRE";
  d.team_names[0] = "HAZMAT";
  kit::write_department(".", d);
  patch("DATA01.DAT", 510, 1, 75, "     ");            // a blank ZIP code
  patch("DATA01.DAT", 510, 1, 120, "12A4");            // an odd inventory number
  patch("DATA01.DAT", 510, 1, 99, "      ");           // a blank birth date
  patch("DATA01.DAT", 510, 1, 6, "M\x9aLLER, J\x07N");  // a byte above 127, a control byte
  patch("DATA01.DAT", 510, 3, 124, "5.5");             // a height with a point
  // The largest and the smallest value the 4-byte format holds, in EODCTL.DAT.
  patch("EODCTL.DAT", 75, 1, 5, std::string("\xff\xff\x7f\xff\x00\x00\x00\x01", 8));

  Exported x;
  EXPECT_TRUE(x.skipped.empty());
  EXPECT_EQ(x.value("SELECT quote(zip), inventory FROM members WHERE record = 1"), "''|12");
  EXPECT_EQ(x.value("SELECT quote(birth_date), quote(birth_date_iso) FROM members WHERE id = 10"),
            "'      '|NULL");
  EXPECT_EQ(x.value("SELECT name FROM members WHERE id = 10"), "M\u00dcLLER, J N");
  EXPECT_EQ(x.value("SELECT height, typeof(height), quote(seniority) FROM members WHERE id = 30"),
            "5.5|real|'  7'");
  EXPECT_EQ(x.value("SELECT value_2 = 1.7014117e38, value_3 = 2.938736e-39 FROM control"), "1|1");
  EXPECT_EQ(x.value("SELECT quote(value_2), quote(value_3) FROM control"),
            "1.7014117e+38|2.938736e-39");

  // The deleted member is in members, and in none of the views.
  EXPECT_EQ(x.value("SELECT deleted, status FROM members WHERE id = 20"), "1|D");
  EXPECT_EQ(x.value("SELECT count(*) FROM activity"), "3");
  EXPECT_EQ(x.value("SELECT group_concat(id) FROM member_hours"), "10,30");
  EXPECT_EQ(x.value("SELECT group_concat(id) FROM expirations"), "10,30");
  // Each view names the member's shift and rank beside the name.
  for (const char* view : {"member_hours", "expirations"})
    EXPECT_EQ(x.value(std::string("SELECT group_concat(id || ' ' || shift || ' ' || rank) FROM ") +
                      view),
              "10 A CAPT,30 B FF")
        << view;
  // 2.5 hours at 10.33 a member, each value rounded as the summary rounds it.
  EXPECT_EQ(x.value("SELECT month, slot, code, hours, dollars FROM activity WHERE id = 10"),
            "3|9|FIRE|2.5|25.83");
  EXPECT_EQ(x.value("SELECT rate FROM rates WHERE record = 1 AND month = 3"), "10.33");
}

// The codes the reports print with leading zeros keep them, as texts of their
// printed width, and the telephone and social security number are also one text
// each as printed; the eight further dates are named by their captions.
TEST(Export, CodesKeepTheirLeadingZerosAndDatesTheirCaptions) {
  kit::ScratchDir dir;
  kit::Department d;
  kit::Member m;
  m.id = 10;
  m.name = "ADAMS, A";
  m.zip = 1234, m.area_code = 12, m.exchange = 5, m.line_number = 739;
  m.ssn1 = 12, m.ssn2 = 3, m.ssn3 = 45;
  m.dates[0] = "031585";
  m.dates[7] = "110284";
  d.members.push_back(m);
  m.id = 20;
  m.name = "BAKER, B";
  m.zip = 0, m.area_code = 0, m.exchange = 0, m.line_number = 0;
  m.ssn1 = m.ssn2 = m.ssn3 = 0;
  d.members.push_back(m);
  d.params.captions[0] = "HAZMAT";
  d.params.captions[7] = "PUMP OPR";
  kit::write_department(".", d);

  Exported x;
  EXPECT_EQ(x.value("SELECT zip, area_code, exchange, line_number, phone, ssn1, ssn2, ssn3, ssn, "
                    "typeof(zip) FROM members WHERE id = 10"),
            "01234|012|005|0739|012-005-0739|012|03|0045|012-03-0045|text");
  EXPECT_EQ(x.value("SELECT quote(zip), phone, ssn FROM members WHERE id = 20"),
            "''|000-000-0000|000-00-0000");
  EXPECT_EQ(rows(x.db.handle(), "SELECT id, number, caption, date, quote(date_iso) FROM "
                                "member_dates WHERE id = 10 AND number IN (1, 2, 8)"),
            (std::vector<std::string>{"10|1|HAZMAT|031585|'1985-03-15'", "10|2||      |NULL",
                                      "10|8|PUMP OPR|110284|'1984-11-02'"}));
  EXPECT_EQ(x.value("SELECT count(*) FROM member_dates"), "16");
}

// Without --private the export leaves out the private columns, in SQLite and CSV
// alike, and the schema names them; with it they are there. --bom begins every CSV
// file with the UTF-8 byte-order mark.
TEST(Export, PrivateColumnsOnlyWhenToldAndTheByteOrderMarkOnlyWhenAsked) {
  kit::ScratchDir dir;
  ASSERT_EQ(command::trainrec("demo dept").status, 0);
  std::vector<std::string> private_columns;
  for (const exporter::MemberColumn& c : exporter::member_columns())
    if (c.is_private) private_columns.push_back(c.name);
  EXPECT_EQ(private_columns,
            (std::vector<std::string>{"ssn1", "ssn2", "ssn3", "ssn", "birth_date",
                                      "birth_date_iso", "licence", "height", "weight", "eyes",
                                      "hair", "race", "religion", "id_marks"}));
  const std::string schema = command::trainrec("export --schema").output;
  EXPECT_NE(schema.find("ssn TEXT NOT NULL,              -- private:"), std::string::npos);

  struct Case {
    const char* options;
    bool has_private;
  };
  for (const Case& c : {Case{"", false}, Case{" --private", true}}) {
    SCOPED_TRACE(c.options);
    fs::remove_all("out.sqlite");
    fs::remove_all("csv");
    ASSERT_EQ(command::trainrec(std::string("export dept -o out.sqlite") + c.options).status, 0);
    ASSERT_EQ(command::trainrec(std::string("export dept --csv csv") + c.options).status, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("out.sqlite", &db), SQLITE_OK);
    std::string header = command::read("csv/members.csv");
    header = header.substr(0, header.find('\r'));
    for (const std::string& name : private_columns) {
      EXPECT_EQ(one(db, "SELECT count(*) FROM pragma_table_info('members') WHERE name = '" +
                            name + "'"),
                c.has_private ? "1" : "0")
          << name;
      const bool in_header = ("," + header + ",").find("," + name + ",") != std::string::npos;
      EXPECT_EQ(in_header, c.has_private) << name;
    }
    EXPECT_EQ(one(db, "SELECT count(*) FROM members"), "130");
    sqlite3_close(db);
  }
  // The last CSV export above was with --private.
  ASSERT_EQ(command::trainrec("export dept --csv bom --bom --private").status, 0);
  for (const std::string& name : exporter::table_names())
    EXPECT_EQ(command::read("bom/" + name + ".csv"), "\xef\xbb\xbf" + command::read("csv/" + name + ".csv"))
        << name;
  EXPECT_EQ(command::trainrec("export dept -o x.sqlite --bom").status, 2);
}

// The demo department to SQLite and CSV, the CSV files loaded into a new database
// with the sqlite3 command, and the two compared table by table and view by view.
TEST(Export, DemoToSqliteAndCsvGiveTheSameRows) {
  kit::ScratchDir dir;
  ASSERT_EQ(command::trainrec("demo dept").status, 0);
  // With the private columns, which the schema printed has.
  command::Result sqlite = command::trainrec("export dept -o dept.sqlite --private");
  ASSERT_EQ(sqlite.status, 0) << sqlite.output;
  EXPECT_EQ(sqlite.output, "trainrec: 130 member records exported to dept.sqlite\n");
  command::Result csv = command::trainrec("export dept --csv csv --private");
  ASSERT_EQ(csv.status, 0) << csv.output;
  EXPECT_EQ(command::read("csv/members.csv").substr(0, 17), "record,id,name,st");

  kit::write_bytes("schema.sql", command::trainrec("export --schema").output);
  std::string script = ".read schema.sql\n";
  for (const std::string& name : exporter::table_names()) {
    if (name == "member_hours") break;  // the views come from the tables
    script += ".import --csv --skip 1 csv/" + name + ".csv " + name + "\n";
    // An empty field without quotes stands for NULL, which .import reads as ''.
    script += "SELECT 'UPDATE " + name + " SET ' || name || ' = NULL WHERE ' || name || ' = '''';'" +
              " FROM pragma_table_info('" + name + "') WHERE \"notnull\" = 0 AND pk = 0;\n";
  }
  kit::write_bytes("load.sql", script);
  ASSERT_EQ(command::run("sqlite3 loaded.sqlite < load.sql > nulls.sql").status, 0)
      << command::read("nulls.sql");
  ASSERT_EQ(command::run("sqlite3 loaded.sqlite < nulls.sql").status, 0);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open("dept.sqlite", &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "ATTACH 'loaded.sqlite' AS csv", nullptr, nullptr, nullptr), SQLITE_OK);
  // What the export was made of: the department's files, and in CSV the views' files too.
  EXPECT_EQ(one(db, "SELECT count(*) FROM main.exported_from WHERE sha256 GLOB '*[^0-9a-f]*' "
                    "OR length(sha256) <> 64 OR bytes IS NULL"),
            "0");
  EXPECT_EQ(one(db, "SELECT group_concat(file) FROM csv.exported_from WHERE bytes IS NULL"),
            "member_hours.csv,expirations.csv,teams_members.csv,member_dates.csv");
  EXPECT_EQ(one(db, "SELECT count(*) FROM (SELECT * FROM csv.exported_from WHERE bytes IS NOT "
                    "NULL EXCEPT SELECT * FROM main.exported_from)"),
            "0");
  for (const std::string& name : exporter::table_names()) {
    if (name == exporter::EXPORTED_FROM) continue;
    const std::string count = one(db, "SELECT count(*) FROM main." + name);
    EXPECT_NE(count, "0") << name;
    EXPECT_EQ(one(db, "SELECT count(*) FROM csv." + name), count) << name;
    EXPECT_EQ(one(db, "SELECT count(*) FROM (SELECT * FROM main." + name +
                          " EXCEPT SELECT * FROM csv." + name + ")"),
              "0")
        << name;
    // A view's own CSV file holds the same rows as the view.
    const std::string file = command::read("csv/" + name + ".csv");
    EXPECT_EQ(static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')),
              std::stoul(count) + 1)
        << name;
  }
  sqlite3_close(db);
}

namespace {

// The printed bytes of a one-phase report run over the department in the
// current directory with the report date 03/15/85.
std::string printed(void (*program)(framework::Console&), std::string_view keys) {
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  Rig rig;
  rig.type(keys);
  rig.run(program);
  return rig.printer.bytes();
}

std::vector<std::string> printed_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  return w;
}

bool is_date(std::string_view s) {  // MM-DD-YY
  return s.size() == 8 && s[2] == '-' && s[5] == '-' &&
         std::all_of(s.begin(), s.end(), [](char c) { return c == '-' || std::isdigit(c); });
}

}  // namespace

// The tables of the demo department against the reports printed from it.
TEST(Export, AgreesWithTheReports) {
  kit::ScratchDir dir;
  ASSERT_EQ(command::trainrec("demo .").status, 0);
  Exported x;

  // RPT01 lists every member who is not deleted.
  std::vector<std::string> totals_01;
  for (const std::string& line : printed_lines(printed(programs::rpt01, "N")))
    if (line.ends_with(" - TOTAL")) totals_01.push_back(words(line)[0]);
  EXPECT_EQ(totals_01,
            std::vector<std::string>{x.value("SELECT count(*) FROM members WHERE deleted = 0")});

  // RPT25: the year's hours of the three levels.
  const std::string rpt25 = printed(programs::rpt25, "N");
  const std::size_t at = rpt25.find("TOTALS - LEVEL I");
  ASSERT_NE(at, std::string::npos) << rpt25;
  std::vector<std::string> totals;  // TOTALS - LEVEL I n LEVEL II n LEVEL III n
  for (const std::string& w : words(rpt25.substr(at, rpt25.find('\r', at) - at)))
    if (std::isdigit(static_cast<unsigned char>(w[0]))) totals.push_back(w);
  ASSERT_EQ(totals.size(), 3u) << rpt25;
  for (int level = 1; level <= 3; ++level) {
    std::string total = totals[level - 1];
    total.erase(std::remove(total.begin(), total.end(), ','), total.end());
    EXPECT_EQ(x.value("SELECT printf('%.1f', sum(hours)) FROM member_hours WHERE level = " +
                      std::to_string(level)),
              total)
        << "level " << level;
  }

  // RPT09 for 03/15/85 to 06/15/85: the names it lists.
  {
    Rig extract;
    extract.type("031585061585Y");
    ASSERT_EQ(extract.run(programs::rpt09), "SORTER");
    kit::write_bytes("WORKDETL.DAT",
                     programs::sorted_records(command::read("WORKDETL.DAT"), 35));
    const std::string rpt09 = printed(programs::rpt09, "N{F1}");
    std::vector<std::string> listed;  // detail lines: the name at column 9, the date at 58
    for (const std::string& line : printed_lines(rpt09)) {
      if (line.size() == 65 && is_date(line.substr(57)) && line.starts_with("        ")) {
        std::string name = line.substr(8, 20);
        listed.push_back(name.erase(name.find_last_not_of(' ') + 1));
      }
    }
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expiring = rows(
        x.db.handle(),
        "SELECT name FROM expirations WHERE kind = 'certification' AND date_iso BETWEEN "
        "'1985-03-15' AND '1985-06-15' ORDER BY name");
    EXPECT_GT(expiring.size(), 10u);
    std::sort(expiring.begin(), expiring.end());
    EXPECT_EQ(listed, expiring);
  }

  // RPT15 for February: the month's line of one member who trained in it.
  const std::string member = x.value(
      "SELECT name FROM member_hours WHERE month = 2 AND name IN (SELECT name FROM members "
      "GROUP BY name HAVING count(*) = 1) GROUP BY record ORDER BY sum(hours) DESC LIMIT 1");
  const std::string sums = x.value("SELECT printf('%.1f|%.2f', sum(hours), sum(dollars)) FROM "
                                   "member_hours WHERE month = 2 AND name = '" + member + "'");
  const std::string rpt15 = printed(programs::rpt15, "02N");
  std::string line;  // the first listing's: name, rank, month hours, month dollars
  for (const std::string& l : printed_lines(rpt15))
    if (line.empty() && l.starts_with("       " + member + " ")) line = l;
  ASSERT_FALSE(line.empty()) << member;
  const std::vector<std::string> w = words(line);
  EXPECT_EQ(w[w.size() - 2] + "|" + w[w.size() - 1], sums) << line;
}

// What is refused, with status 1 and nothing written, and what --damaged and
// --force let through.
TEST(Export, Refusals) {
  kit::ScratchDir dir;
  ASSERT_EQ(command::trainrec("demo dept --members 12").status, 0);
  const std::string data01 = command::read("dept/DATA01.DAT");

  // A damaged department: check's first finding, nothing written.
  ASSERT_EQ(command::trainrec("demo damaged --members 12").status, 0);
  fs::resize_file("damaged/DATA01.DAT", 11 * 510 + 100);
  command::Result refused = command::trainrec("export damaged -o out.sqlite");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("DATA01.DAT: 5710 bytes is not a whole number of 510-byte "
                                "records"),
            std::string::npos)
      << refused.output;
  EXPECT_FALSE(fs::exists("out.sqlite"));
  EXPECT_EQ(command::trainrec("export damaged --csv out").status, 1);
  EXPECT_FALSE(fs::exists("out"));
  for (const fs::directory_entry& e : fs::directory_iterator("."))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();  // nothing made beside

  // --damaged: what can be read, and every record left out told.
  command::Result damaged = command::trainrec("export damaged -o out.sqlite --damaged");
  EXPECT_EQ(damaged.status, 0) << damaged.output;
  for (const char* skipped : {"skipped DATA01.DAT: the part record of 100 bytes after record 11",
                              "skipped DATA02.DAT records 133-144",
                              "skipped DATA03.DAT records 12-12",
                              "skipped DATA05.DAT records 12-12"})
    EXPECT_NE(damaged.output.find(skipped), std::string::npos) << damaged.output;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open("out.sqlite", &db), SQLITE_OK);
  EXPECT_EQ(one(db, "SELECT count(*), max(record) FROM members"), "11|11");
  EXPECT_EQ(one(db, "SELECT count(*) FROM department_index"), "12");
  sqlite3_close(db);

  // An existing output is kept without --force, and replaced with it.
  kit::write_bytes("kept.sqlite", "keep");
  fs::create_directory("kept");
  kit::write_bytes("kept/notes.txt", "mine");
  EXPECT_EQ(command::trainrec("export dept -o kept.sqlite").status, 1);
  EXPECT_EQ(command::read("kept.sqlite"), "keep");
  EXPECT_EQ(command::trainrec("export dept --csv kept").status, 1);
  EXPECT_EQ(command::trainrec("export dept --csv kept --force").status, 1);  // not an export's
  EXPECT_EQ(command::read("kept/notes.txt"), "mine");
  EXPECT_EQ(command::trainrec("export dept -o kept.sqlite --force").status, 0);
  EXPECT_EQ(command::read("kept.sqlite").substr(0, 15), "SQLite format 3");
  ASSERT_EQ(command::trainrec("export dept --csv csv").status, 0);
  EXPECT_EQ(command::trainrec("export dept --csv csv --force").status, 0);  // an export's own

  // A link planted at the output name is never written through.
  kit::write_bytes("victim", "untouched");
  fs::create_symlink("victim", "link.sqlite");
  fs::create_symlink("victim", "linkdir");
  EXPECT_EQ(command::trainrec("export dept -o link.sqlite").status, 1);
  EXPECT_EQ(command::trainrec("export dept --csv linkdir").status, 1);
  EXPECT_EQ(command::trainrec("export dept -o link.sqlite --force").status, 0);
  EXPECT_EQ(command::trainrec("export dept --csv linkdir --force").status, 0);
  EXPECT_EQ(command::read("victim"), "untouched");
  EXPECT_FALSE(fs::is_symlink("link.sqlite"));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status("linkdir")));
  // Nor over a department file, by any name.
  fs::create_symlink("dept/DATA01.DAT", "data.sqlite");
  EXPECT_EQ(command::trainrec("export dept -o data.sqlite --force").status, 1);
  EXPECT_EQ(command::trainrec("export dept -o dept/DATA01.DAT --force").status, 1);
  EXPECT_EQ(command::read("dept/DATA01.DAT"), data01);

  EXPECT_EQ(command::trainrec("export dept").status, 2);
  EXPECT_EQ(command::trainrec("export dept -o a --csv b").status, 2);
}
