// trainrec serve as the training officer's desk: every table sorted from its
// headings and its CSV and JSON twins with the same rows in the same order; the
// list of what needs doing against what reports 9 and 10 print and against
// trainrec.toml; the as-of date far past the department; its calendar parsed
// back; the hours by shift and by member against what reports 14 and 15 print;
// the printed runs with what they were for and when.
// GCC 12 warns of its own <regex> under the sanitizers (a std::function it moves
// "may be used uninitialized"): a known false alarm, silenced for this file alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "command.h"
#include "harness.h"
#include "outside/sort.h"
#include "platform/run_log.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"
#include "tools/web/site.h"

namespace fs = std::filesystem;

namespace {

// The demo department in a directory of the test's own, the current one while
// reports print into it.
struct DemoDir {
  DemoDir() {
    const command::Result r = command::trainrec("demo " + dir().string());
    EXPECT_EQ(r.status, 0) << r.output;
    fs::current_path(dir());
  }
  ~DemoDir() { fs::current_path(scratch.path()); }
  fs::path dir() const { return scratch.path() / "demo"; }
  kit::ScratchDir scratch;
};

web::Site site_of(const fs::path& dir, web::Date as_of = {1985, 3, 15}) {
  return web::Site(web::SiteOptions{.dir = dir, .name = "demo", .as_of = as_of});
}

web::Response get(web::Site& site, const std::string& target) {
  return site.respond(web::Request{.method = "GET", .target = target});
}

bool holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A report run from the menu in the current directory, its programs one after
// the other (a report, SORTER, the report again) with the keys of each; what it
// printed, and the runs its printer was told of, at their places in the bytes.
struct Printed {
  std::string bytes;
  std::vector<platform::MemoryPrinter::NotedRun> runs;
};
void print(Printed& p, const std::vector<std::pair<std::string, std::string>>& steps) {
  activity_fixture::write_report_date();
  for (const auto& [program, keys] : steps) {
    Rig rig;
    rig.type(keys);
    EXPECT_NE(rig.run(programs::find_program(program)->run), "(returned)") << program;
    for (platform::MemoryPrinter::NotedRun run : rig.printer.runs) {
      run.at += p.bytes.size();
      run.note.program = program;  // a program run in-process goes by no name
      p.runs.push_back(run);
    }
    p.bytes += rig.printer.bytes();
  }
}

// PRINTER.TXT and the log of its runs as the printer writes them, each noted as
// printed at the time given.
void write_printout(const Printed& p, std::time_t printed) {
  std::string log;
  for (const auto& run : p.runs) {
    char start[platform::RUN_LINE_START];
    const std::size_t checked = std::min(p.bytes.size() - run.at, platform::RUN_CHECKED);
    log.append(start, platform::format_run_start(
                          start, run.at, checked,
                          platform::run_check(std::string_view(p.bytes).substr(run.at, checked))));
    log += platform::run_line_fields(run.note, printed);
  }
  kit::write_bytes("PRINTER.TXT", p.bytes);
  kit::write_bytes(platform::RUN_LOG_FILE, log);
}

// Reports 1, 7 and 12 for member 107, one run each.
Printed three_runs() {
  Printed p;
  print(p, {{"RPT01", "N"}});
  print(p, {{"RPT07", "N"}});
  print(p, {{"RPT12", "N107{ENTER}N{F1}"}});
  return p;
}

// ---------------------------------------------------------------------------
// The tables and their twins

// What twins_check.py read back of a table's twins: the count of rows, each
// column's kinds of values, and the identity key's values in order; or why the
// twins are not twins.
struct Twins {
  int status = -1;
  std::string said;
  std::map<std::string, std::string> kinds;
  std::vector<std::string> identity;
};
Twins read_twins(web::Site& site, const std::string& path, const std::string& query,
                 const std::string& identity, const std::string& key, const std::string& order) {
  const web::Response csv = get(site, path + ".csv" + query),
                      json = get(site, path + ".json" + query);
  EXPECT_EQ(csv.status, 200) << path << query;
  EXPECT_EQ(json.status, 200) << path << query;
  EXPECT_EQ(json.content_type, "application/json; charset=utf-8");
  kit::ScratchDir scratch;
  kit::write_bytes("twin.csv", csv.body);
  kit::write_bytes("twin.json", json.body);
  const command::Result r = command::run(std::string(ICAL_PYTHON) + " " + SOURCE_ROOT +
                                         "/tests/twins_check.py twin.csv " + "twin.json " +
                                         identity + " " + key + " " + order);
  Twins t{r.status, r.output, {}, {}};
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string name = line.substr(0, blank), rest = line.substr(blank + 1);
    if (name != "identity") {
      t.kinds[name] = rest;
      continue;
    }
    std::istringstream words(rest);
    for (std::string w; words >> w;) t.identity.push_back(w);
  }
  return t;
}

// The identities of the rows of a page, in order.
std::vector<std::string> page_identities(const std::string& html, const std::string& pattern) {
  std::vector<std::string> out;
  const std::string body = html.substr(std::min(html.find("<tbody>"), html.size()));
  const std::regex row(pattern);
  for (auto it = std::sregex_iterator(body.begin(), body.end(), row); it != std::sregex_iterator();
       ++it)
    out.push_back((*it)[1].str());
  return out;
}

TEST(ServeTables, EachTableSortsByEachKindOfColumnAndItsTwinsHoldTheSameRows) {
  DemoDir demo;
  write_printout(three_runs(), 500000000);
  web::Site site = site_of(demo.dir());
  struct Case {
    std::string path, query;    // the query before the sort
    std::string identity, row;  // a key of the rows and the row's on the page
    std::size_t rows_a_page;    // 0: every row on one page
    std::vector<std::pair<std::string, std::string>> sorts;  // key, the kind of its values
  };
  const std::vector<Case> cases = {
      {"/members",
       "?q=",
       "id",
       R"(<tr><td class="n">(\d+)</td>)",
       50,
       {{"name", "text"}, {"seniority", "number"}}},
      {"/expirations",
       "?from=&to=1985-12-31",
       "id",
       R"(<tr><td class="n">(\d+)</td>)",
       100,
       {{"name", "text"}, {"id", "number"}, {"expires_iso", "date"}}},
      {"/due",
       "?kind=",
       "id",
       R"(<tr><td class="n">(\d+)</td>)",
       100,
       {{"item", "text"}, {"id", "number"}, {"due", "date|null"}}},
      {"/teams",
       "?x=",
       "id",
       R"(<tr><td class="n">(\d+)</td>)",
       0,
       {{"team,name", "text"}, {"team,id", "number"}, {"team,certified", "date|null"}}},
      {"/hours/shifts",
       "?month=3",
       "shift",
       R"(<tr><td><a href="/hours/members[^"]*">([^<]*)</a>)",
       0,
       {{"shift", "text"}, {"year_dollars", "number"}}},
      {"/hours/members",
       "?month=3",
       "id",
       R"(<tr><td class="n">(\d+)</td>)",
       100,
       {{"name", "text"}, {"month_hours", "number"}}},
      {"/printed",
       "?x=",
       "run",
       R"(<tr><td class="n">(\d+)</td>)",
       0,
       {{"report", "text"}, {"run", "number"}, {"date", "date"}}},
  };
  for (const Case& c : cases)
    for (const auto& [key, kind] : c.sorts)
      for (const char* order : {"asc", "desc"}) {
        SCOPED_TRACE(c.path + " by " + key + " " + order);
        const std::string query =
            c.query + "&sort=" + key.substr(key.find(',') + 1) + "&order=" + order;
        const Twins twins = read_twins(site, c.path, query, c.identity, key, order);
        ASSERT_EQ(twins.status, 0) << twins.said;
        const std::string column = key.substr(key.find(',') + 1);
        EXPECT_EQ(twins.kinds.count(column) ? twins.kinds.at(column) : "", kind);
        ASSERT_GT(twins.identity.size(), 2u);
        // The page shows the same rows in the same order, page by page.
        const std::size_t per = c.rows_a_page ? c.rows_a_page : twins.identity.size();
        for (std::size_t page = 1; (page - 1) * per < twins.identity.size() && page <= 2; ++page) {
          const web::Response html = get(site, c.path + query + "&page=" + std::to_string(page));
          ASSERT_EQ(html.status, 200);
          const auto from = twins.identity.begin() + static_cast<long>((page - 1) * per);
          const std::vector<std::string> expected(
              from, from + static_cast<long>(std::min(
                               per, static_cast<std::size_t>(twins.identity.end() - from))));
          EXPECT_EQ(page_identities(html.body, c.row), expected) << "page " << page;
          // Its heading says how it is sorted and leads to the other order.
          EXPECT_TRUE(
              holds(html.body, std::string("aria-sort=\"") +
                                   (order == std::string("asc") ? "ascending" : "descending")))
              << "page " << page;
        }
      }
}

// A number as a JSON number, a date as its ISO text, and the list's own order
// when no sort is asked for.
TEST(ServeTables, TwinsGiveNumbersAsNumbersAndDatesAsIsoTexts) {
  DemoDir demo;
  web::Site site = site_of(demo.dir());
  const std::string json = get(site, "/expirations.json?kind=cert&from=031585&to=031585").body;
  EXPECT_EQ(json, "[]\n");
  const std::string one = get(site, "/members.json?q=107").body;
  EXPECT_TRUE(
      one.starts_with("[\n{\"id\":107,\"name\":\"WALKER, DAVID B.\",\"shift\":\"A\","
                      "\"rank\":\"CAPT\",\"seniority\":49,"))
      << one;
  const std::string due = get(site, "/due.json?kind=cert&state=due30").body;
  EXPECT_TRUE(holds(due, "\"id\":303,\"name\":\"MORGAN, NANCY A.\",\"shift\":\"A\",\"rank\":"))
      << due;
  EXPECT_TRUE(holds(due,
                    "\"item\":\"Certification FF III\",\"kind\":\"cert\",\"level\":\"FF III\","
                    "\"date\":\"1985-03-21\",\"due\":\"1985-03-21\",\"days\":6,"
                    "\"when\":\"expires in 6 days\",\"state\":\"due30\"}"))
      << due;
  // The list's own order: what is overdue first, the longest overdue first.
  const std::string csv = get(site, "/due.csv").body;
  EXPECT_LT(csv.find(",overdue\r\n"), csv.find(",due30\r\n"));
  EXPECT_LT(csv.find(",due90\r\n"), csv.find(",undated\r\n"));
}

// ---------------------------------------------------------------------------
// What needs doing

// The name and date of each line an expiration list prints, the date as the
// web shows it.
std::multiset<std::string> printed_expirations(const std::string& bytes) {
  std::multiset<std::string> out;
  std::istringstream lines(bytes);
  const std::regex entry(R"(^ {8}(\S.{19}).* (\d\d)-(\d\d)-(\d\d)\s*$)");
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch m;
    if (!std::regex_match(line, m, entry)) continue;
    std::string name = m[1];
    name.erase(name.find_last_not_of(' ') + 1);
    out.insert(name + " " + m[2].str() + "/" + m[3].str() + "/19" + m[4].str());
  }
  return out;
}

// The name and due date of each row of the list's page.
std::multiset<std::string> listed_due(const std::string& html) {
  std::multiset<std::string> out;
  const std::regex row(
      R"(<tr><td class="n">\d+</td><td><a [^>]*>([^<]*)</a></td>.*?<td>[^<]*</td><td>(\d\d/\d\d/\d{4})</td><td>)");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator();
       ++it)
    out.insert((*it)[1].str() + " " + (*it)[2].str());
  return out;
}

TEST(ServeDue, TheCertificationsAreThoseReports9And10PrintForTheSameRange) {
  DemoDir demo;
  web::Site site = site_of(demo.dir());
  struct Case {
    std::string range;                // the date form's six fields
    std::vector<std::string> states;  // of the list that the range holds
  };
  const std::vector<Case> cases = {{"031585061385", {"due30", "due60", "due90"}},
                                   {"010130031485", {"overdue"}}};
  for (const Case& c : cases)
    for (bool ems : {false, true}) {
      SCOPED_TRACE(c.range + (ems ? " EMS" : ""));
      Printed p;
      const std::string program = ems ? "RPT10" : "RPT09";
      activity_fixture::write_report_date();
      {
        Rig first;
        first.type(c.range + "Y");
        EXPECT_EQ(first.run(programs::find_program(program)->run), "SORTER");
      }
      kit::write_bytes("WORKDETL.DAT",
                       programs::sorted_records(command::read("WORKDETL.DAT"), ems ? 40 : 35));
      Rig second;
      second.type("N{F1}");
      second.run(programs::find_program(program)->run);
      const std::multiset<std::string> printed = printed_expirations(second.printer.bytes());
      EXPECT_GT(printed.size(), 5u);
      std::multiset<std::string> shown;
      for (const std::string& state : c.states) {
        const std::string html =
            get(site, "/due?kind=" + std::string(ems ? "ems" : "cert") + "&state=" + state).body;
        for (const std::string& s : listed_due(html)) shown.insert(s);
      }
      EXPECT_EQ(shown, printed);
    }
}

TEST(ServeDue, TheSettingsFileGivesTheFurtherDatesThatFallDue) {
  DemoDir demo;
  struct Case {
    std::string what, toml;
    std::vector<std::string> holds, lacks;
  };
  const std::vector<Case> cases = {
      {"none",
       "",
       {"The further dates (PHYSICAL, CPR, HEP B, RESP FIT, TB TEST, DRIVER, SCBA FIT, HAZ AWAR) "
        "are not counted as due: trainrec.toml in the department's directory gives how often each "
        "falls due."},
       {"<td>PHYSICAL</td>"}},
      {"PHYSICAL every 12 months",
       "[due_months]\nPHYSICAL = 12\n",
       {"<td>PHYSICAL</td>", ">PHYSICAL ("},
       {"are not counted as due", "<td>CPR</td>"}},
      {"a caption the department lacks",
       "[due_months]\nPHYSICAL = 12\nSCBA = 12\n",
       {"trainrec.toml is not all right: the due intervals it gives rightly are counted, the rest "
        "are not.",
        "trainrec.toml line 3: the department has no date captioned &quot;SCBA&quot; (its "
        "captions: "
        "PHYSICAL, CPR, HEP B, RESP FIT, TB TEST, DRIVER, SCBA FIT, HAZ AWAR)",
        "<td>PHYSICAL</td>"},
       {}},
  };
  web::Site site = site_of(demo.dir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The site sees the file change, as it sees the department's files change.
    fs::remove("trainrec.toml");
    if (!c.toml.empty()) kit::write_bytes("trainrec.toml", c.toml);
    const std::string page = get(site, "/").body + get(site, "/due?kind=date").body;
    for (const std::string& part : c.holds) EXPECT_TRUE(holds(page, part)) << part;
    for (const std::string& part : c.lacks) EXPECT_FALSE(holds(page, part)) << part;
  }
  // A PHYSICAL done on a day falls due twelve months on: 107's, on his page too.
  const std::string csv = get(site, "/due.csv?kind=date1").body;
  const std::regex row(
      R"(\n(\d+),[^\r]*,PHYSICAL,date1,"",(\d{4})-(\d\d-\d\d),(\d{4})-(\d\d-\d\d),)");
  int rows = 0;
  for (auto it = std::sregex_iterator(csv.begin(), csv.end(), row); it != std::sregex_iterator();
       ++it, ++rows) {
    const auto& m = *it;
    EXPECT_EQ(std::stoi(m[4]), std::stoi(m[2]) + 1) << m[0];
    if (m[3] != "02-29") {
      EXPECT_EQ(m[5], m[3]) << m[0];
    }
  }
  EXPECT_GT(rows, 50);
  EXPECT_TRUE(holds(get(site, "/members/107").body, "<td>PHYSICAL</td>"));
}

TEST(ServeDue, AnAsOfDateFarPastTheRecordsSaysSoOnEveryPage) {
  DemoDir demo;
  const std::optional<web::Date> newest = web::newest_date(demo.dir());
  ASSERT_TRUE(newest);
  const std::string iso = web::iso_text(*newest);
  for (const web::Date& as_of : {web::Date{2026, 7, 1}, web::Date{1985, 3, 15}}) {
    const bool far = as_of.year == 2026;
    SCOPED_TRACE(far ? "far past" : "within a year");
    web::Site site = site_of(demo.dir(), as_of);
    for (const std::string target :
         {"/", "/due?state=overdue", "/members/107", "/hours/shifts", "/printed", "/no/such"}) {
      const std::string html = get(site, target).body;
      EXPECT_EQ(holds(html, "The department's records end on " + web::shown_date(*newest) +
                                " (the newest date a member's record holds), 41 years before "
                                "the as-of date 07/01/2026"),
                far)
          << target;
      // The link shows the same page as of that date.
      const std::string path = target.substr(0, target.find('?'));
      EXPECT_EQ(holds(html, "<a href=\"" + path) &&
                    holds(html, "as_of=" + iso + "\">Show this page as of"),
                far)
          << target;
    }
  }
}

TEST(ServeDue, TheCalendarIsTheExportsParsedBackWithUidsThatStay) {
  DemoDir demo;
  kit::write_bytes("trainrec.toml", "[due_months]\nPHYSICAL = 12\n");
  web::Site first = site_of(demo.dir()), second = site_of(demo.dir());
  const web::Response ics = get(first, "/due.ics");
  EXPECT_EQ(ics.content_type, "text/calendar; charset=utf-8");
  kit::ScratchDir scratch;
  kit::write_bytes("due.ics", ics.body);
  const command::Result back = command::run(std::string(ICAL_PYTHON) + " " + SOURCE_ROOT +
                                            "/tests/calendar_check.py due.ics");
  ASSERT_EQ(back.status, 0) << back.output;
  EXPECT_TRUE(back.output.starts_with("X-WR-CALNAME Training due: demo\n")) << back.output;
  EXPECT_TRUE(holds(back.output, " PHYSICAL falls due: WALKER, DAVID B. (107)\n"));
  auto uids = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("UID:")) out.push_back(line);
    return out;
  };
  // Downloaded again from another server, and as trainrec export writes it.
  EXPECT_EQ(uids(get(second, "/due.ics").body), uids(ics.body));
  const command::Result exported =
      command::run(command::trainrec_path() + " export " + demo.dir().string() + " --ics -", false);
  ASSERT_EQ(exported.status, 0);
  EXPECT_EQ(uids(exported.output), uids(ics.body));
  // A part of the list is a calendar of its own.
  const std::vector<std::string> shift_a = uids(get(first, "/due.ics?shift=A").body);
  EXPECT_GT(shift_a.size(), 10u);
  EXPECT_LT(shift_a.size(), uids(ics.body).size());
}

// ---------------------------------------------------------------------------
// Hours by shift and by member against reports 14 and 15

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  return {std::istream_iterator<std::string>(in), {}};
}

// The lines of a printout, without CR.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> out;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The CSV rows of a twin, each split at its commas (the texts compared hold none).
std::vector<std::map<std::string, std::string>> csv_rows(const std::string& csv) {
  std::vector<std::map<std::string, std::string>> rows;
  std::vector<std::string> header;
  for (const std::string& line : lines_of(csv)) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (char c : line) {
      if (c == '"')
        quoted = !quoted;
      else if (c == ',' && !quoted)
        cells.emplace_back();
      else
        cells.back() += c;
    }
    if (header.empty()) {
      header = cells;
      continue;
    }
    auto& row = rows.emplace_back();
    for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
  }
  return rows;
}

TEST(ServeFigures, HoursByShiftAreThoseOfReport14) {
  DemoDir demo;
  Printed p;
  print(p, {{"RPT14", " "}, {"SORTER", " "}, {"RPT14", "03N"}});
  // The summary page: a line a shift (shift, members, month, year), then the total.
  std::vector<std::vector<std::string>> shifts;
  std::vector<std::string> total;
  bool summary = false;
  for (const std::string& line : lines_of(p.bytes)) {
    summary = summary || holds(line, "TRAINING HOUR SHIFT SUMMARY");
    const std::vector<std::string> w = words_of(line);
    if (!summary || w.empty()) continue;
    if (w[0] == "TOTAL")
      total = {w[3], w[4], w[5]};
    else if (w.size() == 4 && std::isdigit(static_cast<unsigned char>(w[1][0])))
      shifts.push_back(w);
  }
  ASSERT_EQ(shifts.size(), 4u);
  web::Site site = site_of(demo.dir());
  const auto rows = csv_rows(get(site, "/hours/shifts.csv?month=3").body);
  ASSERT_EQ(rows.size(), shifts.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].at("shift"), shifts[i][0]);
    EXPECT_EQ(rows[i].at("members"), shifts[i][1]);
    EXPECT_EQ(rows[i].at("month_hours"), shifts[i][2]);
    EXPECT_EQ(rows[i].at("year_hours"), shifts[i][3]);
  }
  const std::string html = get(site, "/hours/shifts?month=3").body;
  const std::regex total_row(
      R"(<tr class="total"><td>All shifts</td><td class="n">(\d+)</td><td class="n">([\d,.]+)</td><td class="n">[\d,.]+</td><td class="n">([\d,.]+)</td>)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, total_row));
  std::vector<std::string> shown = {m[1], m[2], m[3]};
  for (std::string& s : shown) std::erase(s, ',');
  EXPECT_EQ(shown, total);

  // Each shift's dollars are those report 15 prints for its members, to the cent a member.
  Printed rates;
  print(rates, {{"RPT15", "03N"}});
  std::vector<double> year_dollars;  // of report 15's year listing, in record order
  bool year = false;
  for (const std::string& line : lines_of(rates.bytes)) {
    if (holds(line, "Y-T-D AS OF")) year = true;
    if (holds(line, "TOTAL ACTIVE")) year = false;
    const std::vector<std::string> w = words_of(line);
    if (year && line.starts_with("       ") && line.size() > 8 && line[7] != ' ' && w.size() >= 3)
      year_dollars.push_back(std::stod(w.back()));
  }
  const auto members = csv_rows(get(site, "/hours/members.csv?month=3").body);
  ASSERT_EQ(members.size(), year_dollars.size());
  for (const auto& shift : rows) {
    double sum = 0;
    int n = 0;
    for (std::size_t i = 0; i < members.size(); ++i)
      if (members[i].at("shift") == shift.at("shift")) {
        sum += year_dollars[i];
        ++n;
      }
    EXPECT_NEAR(std::stod(shift.at("year_dollars")), sum, 0.01 * n) << shift.at("shift");
  }
}

TEST(ServeFigures, HoursByMemberAreThoseOfReport15) {
  DemoDir demo;
  Printed p;
  print(p, {{"RPT15", "03N"}});
  // The year listing (every member: hours and dollars of the year) and the
  // summary (those who trained: rate, hours and dollars of the month), each line
  // as its figures, and each listing's total line.
  std::map<std::string, std::vector<std::string>> lines, totals;
  std::string listing;
  for (const std::string& line : lines_of(p.bytes)) {
    if (holds(line, "MONTHLY TRAINING HOUR SUMMARY"))
      listing = "summary";
    else if (holds(line, "TRAINING HOUR SUMMARY"))
      listing.clear();
    if (holds(line, "Y-T-D AS OF")) listing = "year";
    const std::vector<std::string> w = words_of(line);
    if (listing.empty() || line.size() < 9 || !line.starts_with("       ") || line[7] == ' ')
      continue;
    if (w[0] == "TOTAL") {
      // "TOTAL ACTIVE -120" or "TOTAL ACTIVE - 120"
      totals[listing] = {w[2] == "-" ? w[3] : w[2].substr(1), w[w.size() - 2], w.back()};
      continue;
    }
    const std::size_t figures = listing == "year" ? 2 : 3;
    std::string name = line.substr(7, 20);
    name.erase(name.find_last_not_of(' ') + 1);
    lines[listing].push_back(name);
    for (std::size_t k = w.size() - figures; k < w.size(); ++k) lines[listing].back() += " " + w[k];
  }
  ASSERT_GT(lines["year"].size(), 100u);
  ASSERT_GT(lines["summary"].size(), 20u);
  web::Site site = site_of(demo.dir());
  struct Case {
    std::string listing, query;
    std::vector<std::string> columns;
    std::string total_pattern;
  };
  const std::vector<Case> cases = {
      {"year",
       "?month=3",
       {"year_hours", "year_dollars"},
       R"(<td>All (\d+) members</td>(?:<td[^>]*>[^<]*</td>){5}<td class="n">([\d,.]+)</td><td class="n">([\d,.]+)</td></tr>)"},
      {"summary",
       "?month=03&trained=yes",
       {"rate", "month_hours", "month_dollars"},
       R"(<td>All (\d+) members</td>(?:<td[^>]*>[^<]*</td>){3}<td class="n">([\d,.]+)</td><td class="n">([\d,.]+)</td>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listing);
    std::vector<std::string> shown;
    for (const auto& row : csv_rows(get(site, "/hours/members.csv" + c.query).body)) {
      shown.push_back(row.at("name"));
      for (const std::string& column : c.columns) shown.back() += " " + row.at(column);
    }
    EXPECT_EQ(shown, lines[c.listing]);
    const std::string html = get(site, "/hours/members" + c.query).body;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(html, m, std::regex(c.total_pattern))) << c.total_pattern;
    std::vector<std::string> total = {m[1], m[2], m[3]};
    for (std::string& s : total) std::erase(s, ',');
    EXPECT_EQ(total, totals[c.listing]);
  }
}

// ---------------------------------------------------------------------------
// The printed runs

TEST(ServePrinted, EachRunWithItsReportWhatItWasForAndWhenItPrinted) {
  DemoDir demo;
  const std::time_t at = 500000000;
  write_printout(three_runs(), at);
  char when[32];
  std::tm local{};
  localtime_r(&at, &local);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
  web::Site site = site_of(demo.dir());
  const std::string html = get(site, "/printed").body;
  // Newest first: report 12 for member 107, withheld, then 7 and 1.
  const std::string rpt12 =
      std::string("<tr><td class=\"n\">3</td><td>RPT12</td><td>MASTER RECORD</td>") +
      "<td>107 WALKER, DAVID B.</td><td>03/15/1985</td><td>" + when + "</td><td>";
  EXPECT_TRUE(holds(html, rpt12)) << html;
  EXPECT_TRUE(holds(html,
                    "<td>withheld: its pages show social security numbers, birth dates, "
                    "driver&#39;s licences, height"));
  EXPECT_LT(html.find(rpt12), html.find("<td>RPT07</td><td>CHECK LIST - MANUAL</td>"));
  EXPECT_LT(html.find("<td>RPT07</td>"), html.find("<td>RPT01</td><td>NAME AND ADDRESS LIST</td>"));
  EXPECT_TRUE(holds(
      get(site, "/printed.csv").body,
      std::string("3,RPT12,MASTER RECORD,\"107 WALKER, DAVID B.\",1985-03-15,") + when + ","));
  // The member's page leads to the runs for the member alone.
  EXPECT_TRUE(holds(get(site, "/members/107").body, "<a href=\"/printed?member=107\">"));
  const std::string of_107 = get(site, "/printed?member=107").body;
  EXPECT_TRUE(holds(of_107, "1 report run for the member with ID number 107"));
  EXPECT_TRUE(holds(of_107, "<td>RPT12</td>"));
  EXPECT_FALSE(holds(of_107, "<td>RPT07</td>"));
  // A printout from before the log: its runs by their headings, not noted when.
  fs::remove(platform::RUN_LOG_FILE);
  const std::string old = get(site, "/printed").body;
  EXPECT_TRUE(holds(old,
                    "<td></td><td>NAME AND ADDRESS LIST  03-15-85</td><td></td><td></td>"
                    "<td>not noted</td>"))
      << old;
}

}  // namespace
