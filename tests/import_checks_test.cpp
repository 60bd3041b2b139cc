// trainrec import refusing: every bad value named with its place and nothing
// written; a department changed since its export, another department, a
// directory in use, --force and --dry-run; and an import stopped at each step of
// its writing, which the next command finishes or takes back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "import_fixture.h"
#include "platform/temporaries.h"
#include "records/department.h"
#include "reports/programs.h"
#include "tools/import/import.h"

namespace fs = std::filesystem;
using namespace import_fixture;

namespace {

// A bad value: the edit of an export (SQL on x.sqlite, or a change to the CSV
// files in x) and the line that must name it.
struct Bad {
  const char* what;
  const char* sql;                 // on x.sqlite; none: the CSV edit
  std::function<void()> csv = {};  // on the CSV export x
  const char* said;
};

void edit_csv(const char* table, const std::function<void(Csv&)>& edit) {
  const fs::path file = fs::path("x") / (std::string(table) + ".csv");
  Csv csv = Csv::read(file);
  edit(csv);
  csv.write(file);
}

}  // namespace

TEST(ImportChecks, EveryBadValueIsNamedAndNothingIsWritten) {
  const std::vector<Bad> bad = {
      {"a text wider than its field",
       "UPDATE members SET name = 'ABCDEFGHIJKLMNOPQRSTUVW' WHERE "
       "record = 2",
       {},
       "members record 2 (SQLite), name: 23 characters, the field holds 20"},
      {"a character the code page has not",
       "UPDATE members SET city = 'PARIS \xe2\x82\xac' WHERE record = 2",
       {},
       "members record 2 (SQLite), city: \"PARIS \xe2\x82\xac\": \xe2\x82\xac (U+20AC) has no "
       "place in the department's code page"},
      {"a control character",
       "UPDATE members SET city = 'A' || char(9) || 'B' WHERE record = 2",
       {},
       "members record 2 (SQLite), city: \"A\\x09B\": a control character (U+0009) has no place in "
       "a text of the files"},
      {"no number",
       "UPDATE members SET inventory = '12x' WHERE record = 2",
       {},
       "members record 2 (SQLite), inventory: \"12x\" is not a number"},
      {"a sign where the field has none",
       "UPDATE members SET inventory = -5 WHERE record = 2",
       {},
       "members record 2 (SQLite), inventory: -5: the field holds no sign"},
      {"a number wider than its field",
       "UPDATE members SET inventory = 12345 WHERE record = 2",
       {},
       "members record 2 (SQLite), inventory: 12345: 5 digits, the field holds 4"},
      {"no whole number",
       "UPDATE members SET inventory = 2.5 WHERE record = 2",
       {},
       "members record 2 (SQLite), inventory: 2.5 is not a whole number"},
      {"hours past 99.9",
       "UPDATE activity SET hours = 100 WHERE record = 1 AND level = 1",
       {},
       "activity row 1 (SQLite), hours: 100: hours are 0.0 to 99.9"},
      {"hours not to a tenth",
       "UPDATE activity SET hours = 2.25 WHERE record = 1 AND level = 1",
       {},
       "activity row 1 (SQLite), hours: 2.25: hours are kept to a tenth"},
      {"no date",
       "UPDATE members SET cert_expires = '13/45/85' WHERE record = 2",
       {},
       "members record 2 (SQLite), cert_expires: \"13/45/85\" is not a date (MMDDYY, YYYY-MM-DD or "
       "M/D/YYYY)"},
      {"no date of the calendar",
       "UPDATE members SET cert_expires_iso = '1985-02-29' WHERE record = 2",
       {},
       "members record 2 (SQLite), cert_expires_iso: \"1985-02-29\" is not a date (MMDDYY, "
       "YYYY-MM-DD or M/D/YYYY)"},
      {"a year two digits cannot hold",
       "UPDATE members SET cert_expires_iso = '2035-01-01' WHERE record = 2",
       {},
       "members record 2 (SQLite), cert_expires_iso: \"2035-01-01\": the files keep the year in "
       "two "
       "digits, 1930 to 2029"},
      {"neither Y nor N",
       "UPDATE members SET manual_issued = 'X' WHERE record = 2",
       {},
       "members record 2 (SQLite), manual_issued: \"X\" is not Y or N"},
      {"slot 13",
       "UPDATE activity SET slot = 13 WHERE rowid = 1",
       {},
       "activity row 1 (SQLite), slot: 13: slot is 1 to 12"},
      {"level 4",
       "UPDATE activity SET level = 4 WHERE rowid = 1",
       {},
       "activity row 1 (SQLite), level: 4: level is 1 to 3"},
      {"category 29",
       "UPDATE activity SET category = 29 WHERE rowid = 1",
       {},
       "activity row 1 (SQLite), category: 29: category is 1 to 28"},
      {"team 16",
       "UPDATE members SET team_1 = 16 WHERE record = 2",
       {},
       "members record 2 (SQLite), team_1: 16: team numbers are 0 to 15"},
      {"achievement level 36",
       "UPDATE achievements SET level = 36 WHERE rowid = 1",
       {},
       "achievements row 1 (SQLite), level: 36: level is 1 to 35"},
      {"ID 0",
       "UPDATE members SET id = 0 WHERE record = 2",
       {},
       "members record 2 (SQLite), id: 0: an ID is 1 to 99999"},
      {"ID 100000",
       "UPDATE members SET id = 100000 WHERE record = 2",
       {},
       "members record 2 (SQLite), id: 100000: an ID is 1 to 99999"},
      {"two members of one ID",
       "UPDATE members SET id = 10 WHERE record = 2",
       {},
       "members record 2 (SQLite), id: 10 is the ID of record 1 (member 10 ADAMS, SUE) too; two "
       "members not deleted cannot share one"},
      {"a row of no member",
       "UPDATE activity SET record = 9 WHERE rowid = 1",
       {},
       "activity row 1 (SQLite), record: 9 is no member (members holds records 1 to 3)"},
      {"a record that leaves a gap",
       "CREATE TEMP TABLE n AS SELECT * FROM members WHERE record = 3;"
       "UPDATE n SET record = 9, id = 99; INSERT INTO members SELECT * FROM n",
       {},
       "members record 9 (SQLite): record 9 leaves a gap; the next record is 4 (an empty record "
       "takes it)"},
      {"a member's row missing",
       "DELETE FROM members WHERE record = 2",
       {},
       "record 2 is missing from members; set deleted to 1 to delete a member"},
      {"a table missing",
       "DROP TABLE rates",
       {},
       "x.sqlite has no table rates, which every export has"},
      {"a table misspelt",
       "ALTER TABLE rates RENAME TO ratez",
       {},
       "ratez: no export has a table ratez (did you mean rates?)"},
      {"a column missing",
       "ALTER TABLE members DROP COLUMN goals",
       {},
       "members is missing its column goals"},
      {"a column misspelt",
       "ALTER TABLE members RENAME COLUMN cert_expires TO cert_expirs",
       {},
       "members has no column cert_expirs (did you mean cert_expires?)"},
      {"a column worked out",
       "UPDATE activity SET dollars = 1 WHERE rowid = 1",
       {},
       "activity row 1 (SQLite), dollars: 1 is worked out (from hours and rates.rate) and not read "
       "back; leave it as exported, or empty"},
      {"two forms that do not agree",
       "UPDATE members SET cert_expires = '031586', cert_expires_iso = '1987-01-01' WHERE record = "
       "2",
       {},
       "members record 2 (SQLite), cert_expires: \"031586\" and cert_expires_iso \"1987-01-01\" do "
       "not agree; change one of them"},
      {"a CSV line of too many fields", nullptr,
       [] { edit_csv("members", [](Csv& c) { c.rows[2].push_back("X"); }); },
       "members.csv line 3: 67 fields, the line of the column names 66"},
      {"a CSV line of too few fields", nullptr,
       [] { edit_csv("rates", [](Csv& c) { c.rows[5].pop_back(); }); },
       "rates.csv line 6: 5 fields, the line of the column names 6"},
      {"a CSV file misnamed", nullptr, [] { fs::rename("x/teams.csv", "x/team.csv"); },
       "team.csv: no export has a table team (did you mean teams.csv?)"},
      {"a CSV value", nullptr,
       [] { edit_csv("members", [](Csv& c) { c.at("record", "3", "zip") = "6061A"; }); },
       "members.csv line 4 (record 3), zip: \"6061A\" is not a number of digits"},
  };
  kit::ScratchDir scratch;
  kit::write_department("d", three_members());
  ASSERT_EQ(command::trainrec("export d -o base.sqlite").status, 0);
  ASSERT_EQ(command::trainrec("export d --csv base").status, 0);
  const auto before = department("d");
  const auto names = listing("d");
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    fs::remove_all("x");
    fs::remove("x.sqlite");
    std::string source = "x.sqlite";
    if (b.sql) {
      fs::copy_file("base.sqlite", "x.sqlite");
      ASSERT_EQ(sql("x.sqlite", b.sql), "");
    } else {
      fs::copy("base", "x");
      b.csv();
      source = "x";
    }
    command::Result r = command::trainrec("import " + source + " d");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("trainrec import: " + std::string(b.said) + "\n"), std::string::npos)
        << r.output;
    EXPECT_TRUE(r.output.ends_with("; nothing written\n")) << r.output;
    EXPECT_EQ(department("d"), before);
    EXPECT_EQ(listing("d"), names);
  }
}

// Of many errors, the first hundred are told, and how many more.
TEST(ImportChecks, AHundredErrorsAreToldAndTheRestCounted) {
  kit::ScratchDir scratch;
  ASSERT_EQ(command::trainrec("demo d").status, 0);
  ASSERT_EQ(command::trainrec("export d -o x.sqlite").status, 0);
  ASSERT_EQ(sql("x.sqlite", "UPDATE activity SET hours = 100 WHERE rowid <= 250"), "");
  command::Result r = command::trainrec("import x.sqlite d");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("trainrec import: activity row 100 (SQLite), hours: 100: hours are 0.0 "
                          "to 99.9\ntrainrec import: ... and 150 more\n"
                          "trainrec import: 250 errors; nothing written\n"),
            std::string::npos)
      << r.output;
}

// More members than the index holds: one past 32,767, in a CSV made by hand
// for a new department.
TEST(ImportChecks, NoMoreMembersThanTheIndexHolds) {
  kit::ScratchDir scratch;
  kit::Department one = three_members();
  one.members.resize(1);
  kit::write_department("d", one);
  ASSERT_EQ(command::trainrec("export d --csv x").status, 0);
  Csv members = Csv::read("x/members.csv");
  const std::size_t id = members.column("id"), record = members.column("record");
  for (int n = 2; n <= 32768; ++n) {
    members.rows.push_back(members.rows[1]);
    members.rows.back()[id] = std::to_string(n);
    members.rows.back()[record] = "";
  }
  members.write("x/members.csv");
  command::Result r = command::trainrec("import x new");
  EXPECT_NE(r.output.find("trainrec import: members: 32768 members; the index holds 32767\n"),
            std::string::npos)
      << r.output.substr(0, 500);
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists("new"));
}

// The journal of an import cut short, named in another case, is told as the
// department files are: it must be found to be finished.
TEST(ImportChecks, AJournalInAnotherCaseIsTold) {
  kit::ScratchDir scratch;
  kit::write_department("d", three_members());
  kit::write_bytes("d/import.jnl", "trainrec import journal 1\n");
  command::Result r = command::trainrec("check d");
  EXPECT_EQ(r.output,
            "trainrec: d/import.jnl: the suite needs the name IMPORT.JNL\n"
            "trainrec: to give them the names the suite opens:\nmv d/import.jnl d/IMPORT.JNL\n");
  EXPECT_EQ(r.status, 1);
  // Under its name, a journal that is none is told, and nothing is read.
  fs::rename("d/import.jnl", "d/IMPORT.JNL");
  r = command::trainrec("export d -o x.sqlite");
  EXPECT_NE(r.output.find("d/IMPORT.JNL is not the journal of an import (it names no backup "
                          "directory); the department may be half imported"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists("x.sqlite"));
}

// A source that is not an export says so in one line.
TEST(ImportChecks, WhatIsNoExportIsToldInOneLine) {
  kit::ScratchDir scratch;
  kit::write_department("d", three_members());
  kit::write_bytes("notes.txt", "members\n");
  fs::create_directory("empty");
  ASSERT_EQ(sql("other.sqlite", "CREATE TABLE t (a)"), "");
  const std::pair<const char*, const char*> cases[] = {
      {"notes.txt",
       "trainrec import: notes.txt is not an export of trainrec: neither an SQLite database "
       "(trainrec export -o) nor a directory of CSV files (trainrec export --csv)\n"},
      {"empty",
       "trainrec import: empty is not an export of trainrec: a directory of CSV files made by "
       "trainrec export --csv holds members.csv\n"},
      {"other.sqlite",
       "trainrec import: other.sqlite is an SQLite database but not an export of trainrec: it has "
       "no table members\n"},
      {"missing.sqlite", "trainrec import: missing.sqlite: no such file or directory\n"},
  };
  for (const auto& [source, said] : cases) {
    command::Result r = command::trainrec("import " + std::string(source) + " d");
    EXPECT_EQ(r.output, said);
    EXPECT_EQ(r.status, 1);
  }
}

// The department an export belongs to: changed since, or another one, is
// refused (--force imports anyway); a directory in use is refused; --dry-run
// tells and writes nothing; an export that does not say what it was made of
// goes only into an empty directory or with --force.
TEST(ImportRefusals, ADepartmentNotTheExportsOrInUse) {
  kit::ScratchDir scratch;
  kit::write_department("d", three_members());
  ASSERT_EQ(command::trainrec("export d -o x.sqlite").status, 0);
  ASSERT_EQ(sql("x.sqlite", "UPDATE members SET name = 'ADAMS, SUSAN' WHERE record = 1"), "");
  ASSERT_EQ(command::trainrec("demo other --members 3").status, 0);
  fs::copy("d", "changed");
  std::string data05 = command::read("changed/DATA05.DAT");
  data05[199] = 'X';
  kit::write_bytes("changed/DATA05.DAT", data05);

  struct Refused {
    const char* words;
    const char* said;
  };
  const Refused refused[] = {
      {"import x.sqlite changed",
       "trainrec import: changed/DATA05.DAT is not the file SOURCE was exported from (changed "
       "since the export, or another department); nothing written (--force imports into it "
       "anyway)\n"},
      {"import x.sqlite other",
       "trainrec import: other/DATA00.DAT is not the file SOURCE was exported from (changed since "
       "the export, or another department); nothing written (--force imports into it anyway)\n"},
  };
  for (const Refused& r : refused) {
    const std::string dir = std::string(r.words).substr(std::string(r.words).rfind(' ') + 1);
    const auto before = department(dir);
    command::Result got = command::trainrec(r.words);
    EXPECT_EQ(got.output, r.said);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(department(dir), before);
  }

  // --dry-run: what would change, and nothing written.
  auto before = department("d");
  command::Result r = command::trainrec("import x.sqlite d --dry-run");
  EXPECT_EQ(r.output,
            "members: 1 change\n"
            "  member 10 ADAMS, SUSAN: name ADAMS, SUE -> ADAMS, SUSAN\n"
            "trainrec: dry run: 1 member changed; nothing written\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(department("d"), before);

  // In use by a run of the suite: refused, as demo --force refuses it.
  {
    const int dir = ::open("d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(dir, LOCK_EX), 0);
    r = command::trainrec("import x.sqlite d");
    EXPECT_EQ(r.output.substr(0, r.output.find('(')),
              "trainrec import: d: reports are in use in this directory ");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(department("d"), before);
    ::close(dir);
  }

  // --force into the department changed since: the edit, and the byte changed
  // by hand stays.
  r = command::trainrec("import x.sqlite changed --force");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(command::read("changed/DATA01.DAT").substr(5, 20), "ADAMS, SUSAN        ");
  EXPECT_EQ(command::read("changed/DATA05.DAT"), data05);

  // An export that does not say what it was made of.
  ASSERT_EQ(sql("x.sqlite", "DROP TABLE exported_from"), "");
  r = command::trainrec("import x.sqlite d");
  EXPECT_EQ(r.output,
            "trainrec import: x.sqlite does not say which department it was exported from, and d "
            "holds one; nothing written (--force imports into it anyway)\n");
  EXPECT_EQ(department("d"), before);
  r = command::trainrec("import x.sqlite new");
  EXPECT_EQ(r.output, "trainrec: a new department of 3 members written to new\n");
  EXPECT_EQ(command::trainrec("check new").status, 0);
}

namespace {

// What the import of the test's edit makes of the department: the files before
// and after it.
struct Versions {
  std::map<std::string, std::string> before, after;
};

std::map<std::string, std::string> bytes_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& [name, stored] : department(dir)) files[name] = stored.bytes;
  return files;
}

// The import run in a process of its own, ended (as by a power cut) at the
// stop'th time the hook is called at step.
void import_stopped(const importer::Options& options, importer::Step step, int stop) {
  const pid_t child = ::fork();
  if (child == 0) {
    importer::Plan plan = importer::plan_import(options);
    int seen = 0;
    importer::write_plan(plan, options, [&](importer::Step s, const std::string&) {
      if (s == step && ++seen == stop) ::_exit(9);
    });
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
}

}  // namespace

// The import stopped after each step of its writing: the next command (check,
// members, export, another import) finds the department wholly the old one or
// wholly the new one, and no journal left; a program of the suite started before
// any of them reads nothing and says so.
TEST(ImportStops, EachStepLeavesTheOldDepartmentOrTheNew) {
  struct Stop {
    importer::Step step;
    int nth;    // the how manieth time the step is reached
    bool done;  // whether the import is done after the stop
  };
  using importer::Step;
  const Stop stops[] = {
      {Step::FILE_WRITTEN, 1, false},
      {Step::FILE_WRITTEN, 3, false},
      {Step::JOURNAL_WRITTEN, 1, false},
      {Step::JOURNAL_IN_PLACE, 1, true},
      {Step::KEPT, 1, true},
      {Step::RENAMED, 1, true},
      {Step::KEPT, 2, true},
      {Step::RENAMED, 3, true},
      {Step::ALL_IN_PLACE, 1, true},
      {Step::DONE, 1, true},
  };
  const char* next_commands[] = {"check d", "members d", "export d -o out.sqlite --force",
                                 "import x.sqlite d --dry-run --force"};
  kit::ScratchDir scratch;
  kit::write_department("d", three_members());
  ASSERT_EQ(command::trainrec("export d -o x.sqlite").status, 0);
  // An edit of four files.
  ASSERT_EQ(sql("x.sqlite",
                "UPDATE members SET name = 'ADAMS, SUSAN', id = 11 WHERE record = 1;"
                "UPDATE activity SET hours = 9.9 WHERE rowid = 1;"
                "UPDATE rates SET rate = 11 WHERE rowid = 1;"),
            "");
  Versions v;
  v.before = bytes_of("d");
  fs::copy("d", "pristine");
  const command::Result done = command::trainrec("import x.sqlite d");
  ASSERT_EQ(done.status, 0) << done.output;
  v.after = bytes_of("d");
  ASSERT_NE(v.after, v.before);
  int n = 0;
  for (const Stop& stop : stops) {
    for (const char* next : next_commands) {
      SCOPED_TRACE("stop " + std::to_string(n) + ", then " + next);
      fs::remove_all("d");
      fs::copy("pristine", "d");
      import_stopped({.source = "x.sqlite", .dir = "d", .force = false}, stop.step, stop.nth);
      if (stop.step >= Step::JOURNAL_IN_PLACE && stop.step != Step::DONE) {
        ASSERT_TRUE(fs::exists("d/IMPORT.JNL"));
        // A report started now reads nothing of the department.
        const fs::path back = fs::current_path();
        fs::current_path("d");
        Rig rig;
        rig.type("N ");
        EXPECT_EQ(rig.run(programs::rpt01), "HRMENU");
        EXPECT_EQ(rig.last_message(), records::IMPORT_CUT_SHORT);
        EXPECT_EQ(rig.printer.bytes(), "");
        fs::current_path(back);
      }
      command::run(command::trainrec_path() + " " + next + " >/dev/null 2>&1");
      EXPECT_FALSE(fs::exists("d/IMPORT.JNL"));
      EXPECT_EQ(bytes_of("d"), stop.done ? v.after : v.before);
    }
    ++n;
  }

  // A new file gone before it took its name: the import is taken back.
  fs::remove_all("d");
  fs::copy("pristine", "d");
  import_stopped({.source = "x.sqlite", .dir = "d", .force = false}, Step::RENAMED, 1);
  for (const fs::directory_entry& e : fs::directory_iterator("d"))
    if (e.path().filename().string().starts_with(".DATA05.DAT.trainrec-")) fs::remove(e.path());
  command::Result r = command::trainrec("check d");
  EXPECT_NE(r.output.find("cut short was taken back"), std::string::npos) << r.output;
  EXPECT_EQ(bytes_of("d"), v.before);
  EXPECT_FALSE(fs::exists("d/IMPORT.JNL"));
}

// What an import cut short leaves is taken only where it is provably the
// import's own: a temporary of a file it names that is not the new file the
// journal describes stays, and a link put at IMPORT.BAK is never followed.
TEST(ImportStops, OnlyTheJournalsOwnFilesAreTakenAndNoLinkIsFollowed) {
  kit::ScratchDir scratch;
  kit::write_department("d", three_members());
  ASSERT_EQ(command::trainrec("export d -o x.sqlite").status, 0);
  ASSERT_EQ(sql("x.sqlite",
                "UPDATE members SET name = 'ADAMS, SUSAN', id = 11 WHERE record = 1;"
                "UPDATE rates SET rate = 11 WHERE rowid = 1;"),
            "");
  const auto before = bytes_of("d");
  fs::copy("d", "pristine");
  const auto temporaries = [] {
    std::vector<fs::path> found;
    for (const fs::directory_entry& e : fs::directory_iterator("d"))
      if (platform::temporary_stem(e.path().filename().string()).starts_with(".DATA"))
        found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
  };

  // Taken back: one new file gone, another's temporary now holding what someone
  // wrote there.
  import_stopped({.source = "x.sqlite", .dir = "d", .force = false}, importer::Step::RENAMED, 1);
  std::vector<fs::path> left = temporaries();
  ASSERT_GE(left.size(), 2u);
  fs::remove(left[0]);
  kit::write_bytes(left[1], "a person's notes\n");
  command::Result r = command::trainrec("check d");
  EXPECT_NE(r.output.find("cut short was taken back"), std::string::npos) << r.output;
  EXPECT_EQ(bytes_of("d"), before);
  EXPECT_EQ(command::read(left[1]), "a person's notes\n");

  // A link at IMPORT.BAK before the old files were kept: nothing goes through it.
  fs::remove_all("d");
  fs::copy("pristine", "d");
  import_stopped({.source = "x.sqlite", .dir = "d", .force = false},
                 importer::Step::JOURNAL_IN_PLACE, 1);
  fs::create_directory("elsewhere");
  fs::remove_all("d/IMPORT.BAK");
  fs::create_directory_symlink(fs::absolute("elsewhere"), "d/IMPORT.BAK");
  r = command::trainrec("check d");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("was cut short, and cannot make IMPORT.BAK/"), std::string::npos)
      << r.output;
  EXPECT_TRUE(fs::is_empty("elsewhere"));
  EXPECT_EQ(bytes_of("d"), before);
  EXPECT_TRUE(fs::exists("d/IMPORT.JNL"));
}

// The files replaced are kept, and put back by moving them in place.
TEST(ImportBackup, TheFilesReplacedPutBackAreTheDepartmentBefore) {
  kit::ScratchDir scratch;
  kit::write_department("d", three_members());
  const auto before = bytes_of("d");
  ASSERT_EQ(command::trainrec("export d --csv x").status, 0);
  edit_csv("members", [](Csv& c) { c.at("record", "2", "rank") = "CAPT"; });
  command::Result r = command::trainrec("import x d");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string kept =
      r.output.substr(r.output.find("are in ") + 7, r.output.size() - 8 - r.output.find("are in "));
  EXPECT_EQ(command::run("mv " + kept + "/* d/").status, 0);
  EXPECT_EQ(bytes_of("d"), before);
  // And the export, as it was made of them, imports again.
  EXPECT_EQ(command::trainrec("import x d").status, 0);
}
