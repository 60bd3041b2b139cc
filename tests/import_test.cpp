// trainrec import: an unchanged export comes back byte for byte, an edit of each
// kind of field changes exactly that field's bytes and the report that prints it
// prints the new value, members are added and deleted as the reports see them,
// a CSV export saved again by a spreadsheet program imports as the untouched one,
// and a private export makes a new department the reports print alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "import_fixture.h"
#include "outside/sort.h"
#include "records/activity.h"
#include "records/layout.h"
#include "reports/programs.h"
#include "tools/kit/demo.h"

namespace fs = std::filesystem;
using namespace import_fixture;

namespace {

void patch(const fs::path& file, std::size_t length, std::size_t n, int from,
           std::string_view bytes) {
  std::string s = command::read(file);
  s.replace((n - 1) * length + static_cast<std::size_t>(from) - 1, bytes.size(), bytes);
  kit::write_bytes(file, s);
}
void patch_every(const fs::path& file, std::size_t length, int from, std::string_view bytes) {
  std::string s = command::read(file);
  for (std::size_t at = 0; at + length <= s.size(); at += length)
    s.replace(at + static_cast<std::size_t>(from) - 1, bytes.size(), bytes);
  kit::write_bytes(file, s);
}

// A department made to be awkward: junk in every byte no report reads, numbers
// such as 12A4 and " 7", code page 437 bytes and a control byte in a name, a date
// that is none, a deleted member, an index whose IDs are not in record order.
void write_awkward(const fs::path& d) {
  kit::Department k = three_members();
  k.members[0].id = 107;
  k.members[0].name = "M\x9aLLER, J\x81RGEN\x07";
  k.members[1].id = 200;
  k.members[1].status = "D";
  k.members[2].id = 50;
  k.members.push_back(test_members::member(30, "DAVIS, AL"));
  kit::write_department(d, k);
  const fs::path data01 = d / "DATA01.DAT", data02 = d / "DATA02.DAT";
  patch_every(data01, 510, 509, "\x01\xfe");
  patch(data01, 510, 1, 120, "12A4");    // inventory
  patch(data01, 510, 1, 506, " 7 ");     // seniority
  patch(data01, 510, 1, 206, "AB1234");  // a certification date that is none
  patch(data01, 510, 1, 293, " 31585");  // a further date with a blank for its zero
  patch(data01, 510, 3, 124, " 7 ");     // height
  patch(data01, 510, 3, 75, "6A305");    // ZIP code
  patch_every(d / "DATA01.IDX", 13, 12, "\r\n");
  patch_every(data02, 515, 6, "AB");
  patch_every(data02, 515, 512, std::string("\x00\x01\x02\x03", 4));
  patch(data02, 515, 3, 8, "ZZZ");   // a record of the group no report reads
  patch(data02, 515, 1, 20, "12A");  // a value read as 1.2 hours
  patch(d / "DATA00.DAT", 200, 1, 177, "XX");
  patch(d / "DATA00.DAT", 200, 1, 182, "YY");
  patch(d / "DATA00.DAT", 200, 1, 187, "JUNK\xff JUNK JUNK");
  patch(d / "DATA03.DAT", 220, 1, 216, "\xffJUNK");
  patch(d / "DATA04.DAT", 215, 1, 211, "JUNK!");
  patch(d / "DATA05.DAT", 200, 1, 195, "JUNK!!");
  patch(d / "DATA05.DAT", 200, 2, 90, " 1.5   ");
  patch(d / "EODCTL.DAT", 75, 1, 41, std::string(35, '\xa5'));
  patch(d / "EODCTL.DAT", 75, 1, 21, std::string("\x00\x00\x20\x81", 4));
}

void write_one_member(const fs::path& d) {
  kit::Department k = three_members();
  k.members.resize(1);
  kit::write_department(d, k);
}

void write_demo(const fs::path& d) { kit::write_department(d, trainrec::make_department(130)); }

}  // namespace

// Every kind of export of every department, imported back unchanged: "nothing to
// change", and not a byte or a file's time changed, nothing left beside them.
TEST(ImportRoundTrip, AnUnchangedExportChangesNothing) {
  struct Department {
    const char* what;
    void (*write)(const fs::path&);
  };
  const Department departments[] = {{"the demo", write_demo},
                                    {"an awkward one", write_awkward},
                                    {"one member", write_one_member}};
  const char* exports[] = {"-o x.sqlite", "-o x.sqlite --private", "--csv x", "--csv x --private",
                           "--csv x --private --bom"};
  for (const Department& dep : departments) {
    kit::ScratchDir scratch;
    dep.write("d");
    for (const char* e : exports) {
      SCOPED_TRACE(std::string(dep.what) + ", export " + e);
      command::Result made = command::trainrec("export d " + std::string(e) + " --damaged --force");
      ASSERT_EQ(made.status, 0) << made.output;
      const auto before = department("d");
      const auto names = listing("d");
      const std::string source = std::string(e).find("csv") != std::string::npos ? "x" : "x.sqlite";
      command::Result r = command::trainrec("import " + source + " d");
      EXPECT_EQ(r.output, "trainrec: nothing to change\n");
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(department("d"), before);
      EXPECT_EQ(listing("d"), names);
    }
  }
}

namespace {

// An edit of one field: the SQL that makes it, the bytes it must change, and what
// the report that prints the field prints of it.
struct Edit {
  const char* what;
  const char* sql;
  const char* file;
  std::size_t record;
  int from;
  const char* bytes;
  void (*report)(framework::Console&);
  const char* keys;
  const char* printed;  // the new value as the report prints it
};

}  // namespace

TEST(ImportEdits, OneFieldOfEachKindChangesExactlyItsBytes) {
  const Edit edits[] = {
      {"a text", "UPDATE members SET name = 'ADAMS, SUSAN B' WHERE record = 1", "DATA01.DAT", 1, 6,
       "ADAMS, SUSAN B      ", programs::rpt12, "N10{ENTER}N{F1}", "ADAMS, SUSAN B"},
      {"a number", "UPDATE members SET inventory = 4321 WHERE record = 1", "DATA01.DAT", 1, 120,
       "4321", programs::rpt12, "N10{ENTER}N{F1}", "INVTRY 4321"},
      {"a date", "UPDATE members SET cert_expires = '031586' WHERE record = 1", "DATA01.DAT", 1,
       206, "031586", programs::rpt12, "N10{ENTER}N{F1}", "03/15/86"},
      {"a date by its ISO column",
       "UPDATE members SET cert_expires_iso = '1987-04-01' WHERE record = 1", "DATA01.DAT", 1, 206,
       "040187", programs::rpt12, "N10{ENTER}N{F1}", "04/01/87"},
      {"Y or N", "UPDATE members SET manual_issued = 'Y' WHERE record = 1", "DATA01.DAT", 1, 221,
       "Y", programs::rpt12, "N10{ENTER}N{F1}", "MANUAL ISS'D(Y/N)   Y"},
      {"a team", "UPDATE members SET team_2 = 7 WHERE record = 1", "DATA01.DAT", 1, 230, "07",
       programs::rpt12, "N10{ENTER}N{F1}", " 3   7"},
      {"hours",
       "UPDATE activity SET hours = 4.5 WHERE record = 1 AND slot = 9 AND level = 1 AND "
       "category = 2",
       "DATA02.DAT", 1, 8 + 3 * (records::value_number(9, 2) - 1), "045", programs::rpt19,
       "03N10{ENTER}N{F1}", "4.5"},
      {"a rate", "UPDATE rates SET rate = 12.5 WHERE record = 1 AND slot = 9", "DATA05.DAT", 1,
       6 + 7 * 8, "  12.50", programs::rpt20, "03N10{ENTER}N{F1}", "31.25"},  // 2.5 hours
      {"an achievement date",
       "UPDATE achievements SET date = '060585' WHERE record = 1 AND level = 1", "DATA03.DAT", 1, 6,
       "060585", programs::rpt12, "N10{ENTER}N{F1}", "06/05/85"},
      {"a parameter", "UPDATE parameters SET text = 'PUMP' WHERE kind = 'category' AND number = 2",
       "DATA00.DAT", 1, 69, "PUMP", programs::rpt19, "03N10{ENTER}N{F1}", "PUMP"},
  };
  kit::ScratchDir scratch;
  kit::write_department(".", three_members());
  ASSERT_EQ(command::trainrec("export . -o base.sqlite").status, 0);
  const auto pristine = department();
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    for (const auto& [name, stored] : pristine) kit::write_bytes(name, stored.bytes);
    fs::remove_all("IMPORT.BAK");
    fs::copy_file("base.sqlite", "x.sqlite", fs::copy_options::overwrite_existing);
    ASSERT_EQ(sql("x.sqlite", e.sql), "");
    const std::string before = printed(e.report, e.keys);
    command::Result r = command::trainrec("import x.sqlite .");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("; the files before are in ./IMPORT.BAK/"), std::string::npos)
        << r.output;
    // Exactly the field's bytes changed, in its file; every other file as it was.
    const auto now = department();
    for (const auto& [name, stored] : pristine) {
      std::string expected = stored.bytes;
      if (name == e.file) {
        const std::size_t length = name == "DATA02.DAT"   ? 515
                                   : name == "DATA03.DAT" ? 220
                                   : name == "DATA01.DAT" ? 510
                                                          : 200;
        const std::size_t at = (e.record - 1) * length + static_cast<std::size_t>(e.from) - 1;
        EXPECT_NE(expected.substr(at, std::strlen(e.bytes)), e.bytes) << "the edit changes nothing";
        expected.replace(at, std::strlen(e.bytes), e.bytes);
      }
      EXPECT_EQ(now.at(name).bytes, expected) << name;
      // The files replaced are kept.
      if (name == e.file) {
        const std::size_t at = r.output.find("are in ") + 7;
        const fs::path kept = r.output.substr(at, r.output.size() - 1 - at);
        EXPECT_EQ(command::read(kept / name), stored.bytes) << kept;
      }
    }
    const std::string after = printed(e.report, e.keys);
    EXPECT_NE(after, before);
    EXPECT_NE(after.find(e.printed), std::string::npos) << after;
    EXPECT_EQ(command::trainrec("check .").status, 0);
  }
}

// A member added as a row after the last (its record left for SQLite to give) and
// one deleted by deleted = 1: their records in every file, the index anew and its
// count; the reports find the new member by ID and leave the deleted one out.
TEST(ImportMembers, AddedAndDeletedAsTheReportsSeeThem) {
  kit::ScratchDir scratch;
  kit::write_department(".", three_members());
  ASSERT_EQ(command::trainrec("export . -o x.sqlite").status, 0);
  ASSERT_EQ(sql("x.sqlite",
                "CREATE TEMP TABLE n AS SELECT * FROM members WHERE record = 3;"
                "UPDATE n SET record = NULL, id = 15, name = 'NEWMAN, PAUL', cert_expires = "
                "'042585', cert_expires_iso = NULL;"
                "INSERT INTO members SELECT * FROM n;"
                "INSERT INTO activity (record, id, slot, month, level, category, code, hours) "
                "VALUES (4, 15, 9, 3, 1, 5, 'C005', 7.5);"
                "UPDATE members SET deleted = 1 WHERE record = 2;"),
            "");
  command::Result r = command::trainrec("import x.sqlite . --dry-run");
  EXPECT_NE(r.output.find("member 15 NEWMAN, PAUL: added as record 4\n"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("member 20 BAKER, TOM: deleted\n"), std::string::npos) << r.output;
  r = command::trainrec("import x.sqlite .");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.substr(0, r.output.find(';')),
            "trainrec: 1 member added, 1 deleted, the index made anew");

  EXPECT_EQ(fs::file_size("DATA01.DAT"), 4 * 510u);
  EXPECT_EQ(fs::file_size("DATA02.DAT"), 48 * 515u);
  EXPECT_EQ(fs::file_size("DATA03.DAT"), 4 * 220u);
  EXPECT_EQ(fs::file_size("DATA05.DAT"), 4 * 200u);
  const std::string data01 = command::read("DATA01.DAT");
  EXPECT_EQ(data01.substr(3 * 510, 25), "   15NEWMAN, PAUL        ");
  EXPECT_EQ(data01[510 + 495], 'D');
  EXPECT_EQ(command::read("DATA01.IDX"), kit::index_record(10, 1) + kit::index_record(15, 4) +
                                             kit::index_record(20, 2) + kit::index_record(30, 3));
  EXPECT_EQ(command::read("EODCTL.DAT"), kit::control_record(4));
  const std::string data02 = command::read("DATA02.DAT");
  for (int offset = 0; offset < 12; ++offset)  // the group of record 4 carries the ID
    EXPECT_EQ(data02.substr((36 + offset) * 515, 7),
              "   15" + std::string(offset < 9 ? "0" : "") + std::to_string(offset + 1));
  EXPECT_EQ(data02.substr(36 * 515 + 7 + 3 * (records::value_number(9, 5) - 1), 3), "075");
  EXPECT_EQ(command::trainrec("check .").status, 0);

  EXPECT_NE(printed(programs::rpt12, "N15{ENTER}N{F1}").find("NEWMAN, PAUL"), std::string::npos);
  const std::string rpt19 = printed(programs::rpt19, "03N15{ENTER}N{F1}");
  EXPECT_NE(rpt19.find("NEWMAN, PAUL"), std::string::npos);
  EXPECT_NE(rpt19.find("7.5"), std::string::npos) << rpt19;
  // Report 9 over 03/15/85 to 06/15/85: the new member's date, not the deleted one's.
  Rig extract;
  extract.type("031585061585Y");
  ASSERT_EQ(extract.run(programs::rpt09), "SORTER");
  kit::write_bytes("WORKDETL.DAT", programs::sorted_records(command::read("WORKDETL.DAT"), 35));
  const std::string rpt09 = printed(programs::rpt09, "N{F1}");
  EXPECT_NE(rpt09.find("NEWMAN, PAUL"), std::string::npos) << rpt09;
  EXPECT_NE(rpt09.find("04-25-85"), std::string::npos) << rpt09;
  EXPECT_EQ(rpt09.find("BAKER, TOM"), std::string::npos) << rpt09;
}

// What a spreadsheet program does to a CSV export when it is saved again: the
// leading zeros of codes and dates gone, dates as M/D/YYYY, a byte-order mark, LF
// line ends, the members sorted by name and blank rows after the last. Imported,
// it gives the files the untouched CSV gives, with an edit and without one.
TEST(ImportSpreadsheet, AUsualSaveImportsAsTheUntouchedCsv) {
  kit::ScratchDir scratch;
  write_demo("d");
  ASSERT_EQ(command::trainrec("export d --csv csv --private").status, 0);
  fs::copy("csv", "saved");
  for (const std::string& table : exporter::table_names()) {
    if (table == exporter::EXPORTED_FROM || table == "member_hours") break;  // the views
    const fs::path file = "saved/" + table + ".csv";
    Csv csv = Csv::read(file);
    const std::vector<std::string> header = csv.rows[0];
    for (std::size_t r = 1; r < csv.rows.size(); ++r)
      for (std::size_t c = 0; c < header.size(); ++c) {
        std::string& cell = csv.rows[r][c];
        if (header[c].ends_with("_iso") && cell.size() == 10) {  // YYYY-MM-DD to M/D/YYYY
          cell = std::to_string(std::stoi(cell.substr(5, 2))) + "/" +
                 std::to_string(std::stoi(cell.substr(8, 2))) + "/" + cell.substr(0, 4);
        } else if (!cell.empty() && cell.size() <= 6 &&
                   std::all_of(cell.begin(), cell.end(), ::isdigit)) {
          cell.erase(0, std::min(cell.find_first_not_of('0'), cell.size() - 1));
        }
      }
    if (table == "members") {
      const std::size_t name = csv.column("name");
      std::stable_sort(csv.rows.begin() + 1, csv.rows.end(),
                       [&](const auto& a, const auto& b) { return a[name] < b[name]; });
    }
    for (int blank = 0; blank < 3; ++blank) csv.rows.emplace_back(header.size(), "");
    csv.write(file, true, "\n");
  }
  EXPECT_NE(Csv::read("saved/members.csv").rows[1][0], "1");  // sorted by name
  fs::copy("d", "d2", fs::copy_options::recursive);
  command::Result r = command::trainrec("import saved d");
  EXPECT_EQ(r.output, "trainrec: nothing to change\n");

  // One edit in each, the date in the form of each.
  for (const char* dir : {"csv", "saved"}) {
    Csv members = Csv::read(fs::path(dir) / "members.csv");
    members.at("record", "5", "cert_expires_iso") =
        std::string(dir) == "csv" ? "1987-02-03" : "2/3/1987";
    members.write(fs::path(dir) / "members.csv", std::string(dir) == "saved", "\n");
  }
  r = command::trainrec("import csv d");
  ASSERT_EQ(r.status, 0) << r.output;
  r = command::trainrec("import saved d2");
  ASSERT_EQ(r.status, 0) << r.output;
  auto bytes = [](const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& [name, stored] : department(dir)) files[name] = stored.bytes;
    return files;
  };
  EXPECT_EQ(bytes("d"), bytes("d2"));
  EXPECT_EQ(command::read("d/DATA01.DAT").substr(4 * 510 + 205, 6), "020387");
}

// A private export of a department imported into an empty directory: a new
// department on which the reports print the same bytes, and whose export holds
// the same rows.
TEST(ImportNewDepartment, APrivateExportMakesADepartmentTheReportsPrintAlike) {
  kit::ScratchDir scratch;
  write_demo("a");
  ASSERT_EQ(command::trainrec("export a --csv a.csv --private").status, 0);
  command::Result r = command::trainrec("import a.csv b");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "trainrec: a new department of 130 members written to b\n");
  EXPECT_EQ(command::trainrec("check b").status, 0);

  struct Run {
    void (*program)(framework::Console&);
    const char* keys;
  };
  const Run runs[] = {{programs::rpt01, "N"},        {programs::rpt03, "N"},
                      {programs::rpt12, "YN{F1}"},   {programs::rpt19, "03YN{F1}"},
                      {programs::rpt20, "03YN{F1}"}, {programs::rpt21, "03N{F1}"},
                      {programs::rpt22, "03N{F1}"},  {programs::rpt25, "N"},
                      {programs::rpt26, "N"},        {programs::rpt07, "N"}};
  for (const Run& run : runs) {
    std::vector<std::string> printed_in;
    for (const char* dir : {"a", "b"}) {
      const fs::path back = fs::current_path();
      fs::current_path(dir);
      printed_in.push_back(printed(run.program, run.keys));
      fs::current_path(back);
    }
    EXPECT_FALSE(printed_in[0].empty()) << run.keys;
    EXPECT_EQ(printed_in[0], printed_in[1]) << run.keys;
  }
  ASSERT_EQ(command::trainrec("export b --csv b.csv --private").status, 0);
  for (const std::string& table : exporter::table_names()) {
    if (table == exporter::EXPORTED_FROM) continue;
    EXPECT_EQ(command::read("b.csv/" + table + ".csv"), command::read("a.csv/" + table + ".csv"))
        << table;
  }
}

// An export made with --damaged of a department check does not pass imports into
// its own department: unchanged it changes nothing, and an edit mends a field
// (a team number 99, a social security number "6A"), the findings in the fields
// left as they were remaining.
TEST(ImportDamaged, AFieldIsMendedByAnEditAndTheRestStays) {
  kit::ScratchDir scratch;
  write_one_member("d");
  patch("d/DATA01.DAT", 510, 1, 228, "99");  // team 1
  patch("d/DATA01.DAT", 510, 1, 90, "6A ");  // the first part of the SSN
  kit::write_bytes("d/DATA05.DAT", command::read("d/DATA05.DAT") + "PART");
  ASSERT_EQ(command::trainrec("check d").status, 1);
  ASSERT_EQ(command::trainrec("export d -o x.sqlite --private --damaged").status, 0);
  EXPECT_EQ(command::trainrec("import x.sqlite d").output, "trainrec: nothing to change\n");
  ASSERT_EQ(sql("x.sqlite", "UPDATE members SET team_1 = 4, ssn = '123-45-6789'"), "");
  command::Result r = command::trainrec("import x.sqlite d");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(command::read("d/DATA01.DAT").substr(227, 2), "04");
  EXPECT_EQ(command::read("d/DATA01.DAT").substr(89, 9), "123456789");
  EXPECT_TRUE(command::read("d/DATA05.DAT").ends_with("PART"));
  EXPECT_EQ(command::trainrec("check d").output,
            "DATA05.DAT: 204 bytes is not a whole number of 200-byte records (1 records and 4 "
            "bytes over)\ntrainrec: d: 1 problem found\n");
}
