// trainrec serve without --private: no social security number, birth date or
// driver's licence in any answer, however it got into the printout (the reports
// that print them, the PDFs of trainrec run), and all of them with --private.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "command.h"
#include "harness.h"
#include "platform/run_log.h"
#include "reports/programs.h"
#include "settled.h"
#include "tools/kit/kit.h"
#include "tools/web/department.h"
#include "tools/web/printed.h"
#include "tools/web/site.h"

namespace fs = std::filesystem;

namespace {

// A report run from the menu: the programs it takes (a report, SORTER, the report
// again) with the keys of each.
struct Step {
  std::string program, keys;
};
using ReportRun = std::vector<Step>;

ReportRun sorted(const std::string& name, const std::string& first, const std::string& second) {
  return {{name, first + " "}, {"SORTER", " "}, {name, second}};
}

// Every report of the menu over the demo at 03/15/85, report 12 for one member
// and for all.
const std::vector<std::pair<std::string, ReportRun>> REPORTS = {
    {"1", {{"RPT01", "N"}}},
    {"2", sorted("RPT02", "", "N")},
    {"3", {{"RPT03", "N"}}},
    {"4", sorted("RPT04", "", "N")},
    {"5", sorted("RPT05", "", "N")},
    {"6", sorted("RPT06", "", "N")},
    {"7", {{"RPT07", "N"}}},
    {"8", {{"RPT08", "1N{F1}"}}},
    {"9", sorted("RPT09", "010185123185Y", "N{F1}")},
    {"10", sorted("RPT10", "010185123185Y", "N{F1}")},
    {"11", {{"RPT11", "N"}}},
    {"12 for 107", {{"RPT12", "N107{ENTER}N{F1}"}}},
    {"12 for all", {{"RPT12", "YN{F1}"}}},
    {"13", sorted("RPT13", "", "N")},
    {"14", sorted("RPT14", "", "03N")},
    {"15", {{"RPT15", "03N"}}},
    {"19", {{"RPT19", "03YN{F1}"}}},
    {"20", {{"RPT20", "03YN{F1}"}}},
    {"21", {{"RPT21", "03N{F1}"}}},
    {"22", {{"RPT22", "03N{F1}"}}},
    {"23", {{"RPT23", "YN{F1}"}}},
    {"24", {{"RPT24", "YN{F1}"}}},
    {"25", {{"RPT25", "N"}}},
    {"26", {{"RPT26", "N"}}},
};

// The bytes the reports print, one after the other, run in the current directory.
std::string print(const std::vector<std::string>& reports) {
  std::string printed;
  for (const std::string& r : reports) {
    activity_fixture::write_report_date();
    const auto report = std::ranges::find(REPORTS, r, [](const auto& row) { return row.first; });
    for (const Step& step : report->second) {
      Rig rig;
      rig.type(step.keys);
      EXPECT_NE(rig.run(programs::find_program(step.program)->run), "(returned)") << r;
      printed += rig.printer.bytes();
    }
  }
  return printed;
}

// The demo department, copied into a directory of the test's own, which is the
// current one while the reports print.
struct DemoDir {
  explicit DemoDir(const std::string& options = "") {
    const command::Result r = command::trainrec("demo " + dir().string() + options);
    EXPECT_EQ(r.status, 0) << r.output;
    fs::current_path(dir());
  }
  ~DemoDir() { fs::current_path(scratch.path()); }
  fs::path dir() const { return scratch.path() / "demo"; }
  kit::ScratchDir scratch;
};

bool holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

web::Response get(web::Site& site, const std::string& target) {
  return served::settled(
      [&] { return site.respond(web::Request{.method = "GET", .target = target}); });
}

// A download as text: a PDF as pdftotext gives it, a database as sqlite3 dumps
// it (each value quoted on its own, never run into the next as in its pages).
std::string download_text(const web::Response& r) {
  kit::ScratchDir scratch;
  kit::write_bytes("answer", r.body);
  if (r.content_type == "application/pdf") return command::run("pdftotext answer -", false).output;
  if (r.content_type == "application/vnd.sqlite3")
    return command::run("sqlite3 -batch answer .dump", false).output;
  return r.body;
}

// Each member's private fields as they are printed and shown, each in all its
// forms: the social security number with and without its dashes; the birth date
// as stored, printed (with "/" and with "-") and as an ISO date; the licence. A
// field that also stands in the export without the private columns (another
// field with the same date) is no secret and is left out.
using Secret = std::vector<std::string>;
std::vector<Secret> secrets_of(const fs::path& dir) {
  kit::ScratchDir scratch;
  EXPECT_EQ(command::trainrec("export " + dir.string() + " --csv private --private").status, 0);
  EXPECT_EQ(command::trainrec("export " + dir.string() + " --csv public").status, 0);
  std::string open;
  for (const auto& f : fs::directory_iterator("public")) open += command::read(f.path());
  std::istringstream lines(command::read("private/members.csv"));
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string>& cells = rows.emplace_back(1);
    bool quoted = false;
    for (char c : line) {
      if (c == '"')
        quoted = !quoted;
      else if (c == ',' && !quoted)
        cells.emplace_back();
      else if (c != '\r')
        cells.back() += c;
    }
  }
  auto column = [&](const std::vector<std::string>& cells, const std::string& name) {
    for (std::size_t i = 0; i < rows[0].size() && i < cells.size(); ++i)
      if (rows[0][i] == name) return cells[i];
    return std::string();
  };
  std::vector<Secret> secrets;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string>& m = rows[r];
    const std::string born = column(m, "birth_date");
    std::vector<Secret> fields = {
        {column(m, "ssn"), column(m, "ssn1") + column(m, "ssn2") + column(m, "ssn3")},
        {column(m, "licence")}};
    if (born.size() == 6) {
      const std::string iso = column(m, "birth_date_iso");
      fields.push_back({born, born.substr(0, 2) + "/" + born.substr(2, 2) + "/" + born.substr(4),
                        born.substr(0, 2) + "-" + born.substr(2, 2) + "-" + born.substr(4), iso});
      if (iso.size() == 10)  // as the pages show a date
        fields.back().push_back(born.substr(0, 2) + "/" + born.substr(2, 2) + "/" +
                                iso.substr(0, 4));
    }
    for (const Secret& s : fields)
      if (s[0].find_first_not_of(' ') != std::string::npos &&
          std::none_of(s.begin(), s.end(),
                       [&](const std::string& form) { return holds(open, form); }))
        secrets.push_back(s);
  }
  return secrets;
}

// Every answer of the site over the demo: every page and twin, every member, every
// printed run's text and PDF, every PDF of the list; downloads as their text.
std::map<std::string, web::Response> every_answer(web::Site& site, const fs::path& dir) {
  std::vector<std::string> targets = {"/",
                                      "/due",
                                      "/due?page=2",
                                      "/due?page=3",
                                      "/due?page=4",
                                      "/due.csv",
                                      "/due.json",
                                      "/due.ics",
                                      "/members",
                                      "/members?page=2",
                                      "/members?page=3",
                                      "/members.csv",
                                      "/members.json",
                                      "/expirations?from=&to=123129&kind=cert",
                                      "/expirations?from=&to=123129&kind=ems",
                                      "/expirations.csv?from=&to=123129&kind=cert",
                                      "/expirations.csv?from=&to=123129&kind=ems",
                                      "/expirations.json?from=&to=123129&kind=cert",
                                      "/expirations.json?from=&to=123129&kind=ems",
                                      "/hours",
                                      "/hours/shifts",
                                      "/hours/shifts.csv",
                                      "/hours/shifts.json",
                                      "/hours/members",
                                      "/hours/members?page=2",
                                      "/hours/members.csv",
                                      "/hours/members.json",
                                      "/teams",
                                      "/teams.csv",
                                      "/teams.json",
                                      "/printed",
                                      "/printed?member=107",
                                      "/printed.csv",
                                      "/printed.json",
                                      "/no/such/page",
                                      "/department.sqlite",
                                      "/style.css"};
  const std::shared_ptr<const web::Snapshot> snapshot = web::take_snapshot(dir);
  for (const web::MemberLine& m : snapshot->members)
    targets.push_back("/members/" + std::to_string(m.id));
  for (std::size_t n = 1; n <= web::printed_runs(dir).runs.size(); ++n)
    for (const char* form : {".txt", ".pdf"})
      targets.push_back("/printed/" + std::to_string(n) + form);
  for (std::size_t n = 1; n <= web::run_pdfs(dir).size(); ++n)
    targets.push_back("/printed/files/" + std::to_string(n));
  std::map<std::string, web::Response> answers;
  for (const std::string& t : targets) {
    web::Response r = get(site, t);
    r.body = download_text(r);
    answers[t] = std::move(r);
  }
  return answers;
}

TEST(ServePrivacy, NoPrivateFieldLeavesTheServerWithoutPrivate) {
  DemoDir demo;
  std::vector<std::string> all;
  for (const auto& [name, run] : REPORTS) all.push_back(name);
  kit::write_bytes("PRINTER.TXT", print(all));
  ASSERT_EQ(command::trainrec("pdf . -o PRINTED-1985-03-15-0800.pdf").status, 0);
  const std::vector<Secret> secrets = secrets_of(demo.dir());
  ASSERT_GT(secrets.size(), 300u);
  ASSERT_TRUE(std::ranges::count(secrets, Secret{"642-06-5555", "642065555"}) == 1) << "107's";

  for (bool with_private : {false, true}) {
    SCOPED_TRACE(with_private ? "--private" : "without --private");
    web::Site site(web::SiteOptions{.dir = demo.dir(),
                                    .name = "demo",
                                    .as_of = web::Date{1985, 3, 15},
                                    .include_private = with_private});
    const std::map<std::string, web::Response> answers = every_answer(site, demo.dir());
    std::string everything;
    int withheld = 0;
    for (const auto& [target, r] : answers) {
      everything += r.body;
      withheld += r.status == 403;
      EXPECT_TRUE(r.status == 200 || (r.status == 403 && !with_private) ||
                  (r.status == 404 && target == "/no/such/page"))
          << target;
    }
    for (const Secret& s : secrets) {
      const bool shown =
          std::ranges::any_of(s, [&](const std::string& form) { return holds(everything, form); });
      EXPECT_EQ(shown, with_private) << s[0];
    }
    if (with_private) continue;
    for (const auto& [target, r] : answers)
      for (const Secret& s : secrets)
        for (const std::string& form : s)
          EXPECT_FALSE(holds(r.body, form)) << target << " shows " << form;
    // What is withheld says why and how to see it.
    EXPECT_EQ(withheld, 3 * 2 + 1) << "reports 3, 4 and 12 as text and PDF, and the PDF file";
    EXPECT_TRUE(
        holds(answers.at("/printed").body, "started with --private, trainrec serve shows them"));
    EXPECT_TRUE(holds(answers.at("/printed/files/1").body, "trainrec serve --private shows them"));
  }
}

// The run a report prints, listed alone or beside others: withheld by its report,
// and, whatever the outline makes of it, whenever its text shows a private field.
TEST(ServePrivacy, RunsWithheldByTheirReportAndTheirText) {
  DemoDir demo;
  // Each run in order: listed as withheld (by its report), and the status of its
  // text and PDF.
  struct Run {
    bool listed_withheld;
    int status;
  };
  struct Case {
    std::string what;
    std::string printed;
    std::vector<Run> runs;
  };
  // Report 1 cut off before its last form feed (the suite killed), then report 3:
  // its first page stands on report 1's last, and the outline takes it for that.
  std::string cut = print({"1"});
  cut.erase(cut.rfind('\f'));
  const std::vector<Case> cases = {
      {"report 5", print({"5"}), {{false, 200}}},
      {"report 4", print({"4"}), {{true, 403}}},
      {"report 5 then 4", print({"5", "4"}), {{false, 200}, {true, 403}}},
      {"report 4 then 5, one run by their headings", print({"4", "5"}), {{true, 403}}},
      {"reports 3, 12 for one member and 7",
       print({"3", "12 for 107", "7"}),
       {{true, 403}, {true, 403}, {false, 200}}},
      {"report 3 after a cut report 1", cut + print({"3"}), {{false, 403}, {true, 403}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::write_bytes("PRINTER.TXT", c.printed);
    web::Site site(web::SiteOptions{.dir = demo.dir(), .name = "demo", .as_of = {1985, 3, 15}});
    const web::PrintedRuns runs = web::printed_runs(demo.dir());
    ASSERT_EQ(runs.runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.runs.size(); ++i) {
      EXPECT_EQ(runs.runs[i].private_fields != 0, c.runs[i].listed_withheld) << runs.runs[i].title;
      for (const char* form : {".txt", ".pdf"})
        EXPECT_EQ(get(site, "/printed/" + std::to_string(i + 1) + form).status, c.runs[i].status)
            << i + 1 << form;
    }
  }
}

// A run longer than the pages its text is made of at once: every page is read
// before any is sent, and the refusal names what all of them show.
TEST(ServePrivacy, EveryPageOfALongRunIsChecked) {
  DemoDir demo(" --members 4000");
  std::string printed = print({"1"});
  // In a member's name on the first page and on the last: "WALKER, DAVID" as
  // "WA SSN  DAVID".
  const std::size_t first = printed.find(", ") - 4, last = printed.rfind(", ") - 4;
  printed.replace(last, 5, " SSN ");
  kit::write_bytes("PRINTER.TXT", printed);
  const web::PrintedRuns runs = web::printed_runs(demo.dir());
  ASSERT_EQ(runs.runs.size(), 1u);
  ASSERT_GT(runs.runs[0].last_page, 64);
  ASSERT_EQ(runs.runs[0].private_fields, 0u) << "known by its text alone";
  web::Site site(web::SiteOptions{.dir = demo.dir(), .name = "demo", .as_of = {1985, 3, 15}});
  const std::string ssn =
      "Report run 1 is withheld: its pages show social security numbers; trainrec serve "
      "--private shows them.\n";
  for (const char* form : {".txt", ".pdf"}) {
    const web::Response r = get(site, std::string("/printed/1") + form);
    EXPECT_EQ(r.status, 403) << form;
    EXPECT_EQ(r.body, ssn) << form;
  }
  printed.replace(first, 5, " DOB ");
  kit::write_bytes("PRINTER.TXT", printed);
  EXPECT_EQ(get(site, "/printed/1.txt").body,
            "Report run 1 is withheld: its pages show social security numbers and birth dates; "
            "trainrec serve --private shows them.\n");
  web::Site open(web::SiteOptions{
      .dir = demo.dir(), .name = "demo", .as_of = {1985, 3, 15}, .include_private = true});
  const web::Response text = get(open, "/printed/1.txt");
  EXPECT_EQ(text.status, 200);
  EXPECT_TRUE(holds(text.body, "---- page " + std::to_string(runs.runs[0].last_page) + " ----"));
  EXPECT_TRUE(holds(text.body, " DOB ") && holds(text.body, " SSN "));
}

// The same with the log the printer keeps beside PRINTER.TXT, whose runs are named
// by their programs ("MASTER RECORD - 107 ...", "SENIORITY LIST BY SHIFT ...").
TEST(ServePrivacy, RunsOfTheLogWithheldByTheirReport) {
  DemoDir demo;
  struct Logged {
    const char* report;
    const char* program;
    bool withheld;
  };
  const Logged runs[] = {{"5", "RPT05", false},
                         {"4", "RPT04", true},
                         {"3", "RPT03", true},
                         {"12 for 107", "RPT12", true},
                         {"7", "RPT07", false}};
  std::string printout, log;
  for (const Logged& run : runs) {
    const std::string bytes = print({run.report});
    char start[platform::RUN_LINE_START];
    const std::size_t checked = std::min(bytes.size(), platform::RUN_CHECKED);
    log.append(start, platform::format_run_start(start, printout.size(), checked,
                                                 platform::run_check(bytes.substr(0, checked))));
    platform::RunNote note{.program = run.program, .date = "03-15-85"};
    if (std::string_view(run.program) == "RPT12")
      note.what = {.member_id = "107", .member_name = "SMITH, JOHN"};
    log += platform::run_line_fields(note, 0);
    printout += bytes;
  }
  kit::write_bytes("PRINTER.TXT", printout);
  kit::write_bytes(platform::RUN_LOG_FILE, log);
  web::Site site(web::SiteOptions{.dir = demo.dir(), .name = "demo", .as_of = {1985, 3, 15}});
  const web::PrintedRuns found = web::printed_runs(demo.dir());
  ASSERT_EQ(found.runs.size(), std::size(runs));
  for (std::size_t i = 0; i < found.runs.size(); ++i) {
    SCOPED_TRACE(found.runs[i].title);
    EXPECT_TRUE(found.runs[i].title.starts_with(
        runs[i].program == std::string("RPT12") ? "MASTER RECORD - 107 SMITH, JOHN" : ""));
    EXPECT_EQ(found.runs[i].private_fields != 0, runs[i].withheld);
    for (const char* form : {".txt", ".pdf"})
      EXPECT_EQ(get(site, "/printed/" + std::to_string(i + 1) + form).status,
                runs[i].withheld ? 403 : 200);
  }
}

TEST(ServePrivacy, PdfsWithheldByWhatTheirPagesShow) {
  DemoDir demo;
  kit::write_bytes("PRINTER.TXT", print({"1", "7"}));
  ASSERT_EQ(command::trainrec("pdf . -o PRINTED-1985-03-15-0800.pdf").status, 0);
  kit::write_bytes("PRINTER.TXT", print({"4"}));
  ASSERT_EQ(command::trainrec("pdf . -o PRINTED-1985-03-16-0800.pdf").status, 0);
  kit::write_bytes("PRINTED-1985-03-17-0800.pdf", "%PDF-1.4 no PDF at all\n");
  web::Site site(web::SiteOptions{.dir = demo.dir(), .name = "demo", .as_of = {1985, 3, 15}});
  // Newest first: the broken one, report 4's, then the lists of reports 1 and 7.
  const std::string listing = get(site, "/printed").body;
  EXPECT_NE(listing.find("PRINTED-1985-03-17-0800.pdf (withheld: its pages cannot be read"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("PRINTED-1985-03-16-0800.pdf (withheld: its pages show birth dates;"),
            std::string::npos);
  EXPECT_NE(listing.find("<a href=\"/printed/files/3\">PRINTED-1985-03-15-0800.pdf</a>"),
            std::string::npos);
  EXPECT_EQ(get(site, "/printed/files/1").status, 403);
  EXPECT_EQ(get(site, "/printed/files/2").status, 403);
  const web::Response open = get(site, "/printed/files/3");
  EXPECT_EQ(open.status, 200);
  EXPECT_EQ(open.body, command::read(demo.dir() / "PRINTED-1985-03-15-0800.pdf"));
}

TEST(ServePrivacy, PrivateFieldsFoundInText) {
  const std::vector<std::pair<std::string, unsigned>> cases = {
      {"TELEPHONE 217-389-5829 SSN 642-06-5555", web::SOCIAL_SECURITY},
      {"  WALKER, DAVID B.     642-06-5555  06-07-51", web::SOCIAL_SECURITY},
      {"SOCIAL\n  NAME   SECURITY #   APPOINTED", web::SOCIAL_SECURITY},
      {"DOB 12/21/37 DRIVR LIC W487", web::BIRTH_DATE | web::LICENCE},
      {"DATE   BIRTH   CURR     DRIVER'S\n   LICENSE #", web::BIRTH_DATE | web::LICENCE},
      {"ID MARKS  SCAR", web::PERSON},
      {"NAME   DATE APP   SEN #   DOB    AGE", web::BIRTH_DATE},
      // Telephone numbers, dates, names and longer numbers are none.
      {"DOBBS, ANN   618-378-3018   03-15-85   SSNA", 0},
      {"1642-06-5555 642-06-55551 BIRTHDAY", 0},
      {"", 0},
  };
  for (const auto& [text, fields] : cases) EXPECT_EQ(web::private_fields_in(text), fields) << text;
}

}  // namespace
