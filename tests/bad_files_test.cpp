// Every program over every kind of bad file: each department file and HDRREC.DAT
// in turn made a link or a hard link to DATA01.DAT, a named pipe, a directory,
// missing, or cut short. The program must reach its message or its printout and
// then the program after it, without waiting for ever and without changing a
// department file.
//
// A new program is one row of PROGRAMS: its name, the files it reads, and the
// steps of a whole run with the keys that drive each to its printout and out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "activity_fixture.h"
#include "hooked_rig.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

namespace fs = std::filesystem;
// One program of a run; a run goes on to the next step while each step starts the
// program the next one names (a report, SORTER, the report again).
struct Step {
  std::string name;  // of programs::PROGRAMS
  std::string keys;
};

struct ProgramRow {
  std::string name;
  std::vector<std::string> reads;  // the department files it opens
  std::vector<Step> steps;
  std::string last;                // the program the run ends by starting
  std::string dated = "03-15-85";  // printed only when the report has the date 03/15/85
};

const std::vector<std::string> DEPARTMENT_FILES = {"DATA00.DAT", "DATA01.DAT", "DATA01.IDX",
                                                   "DATA02.DAT", "DATA03.DAT", "DATA04.DAT",
                                                   "DATA05.DAT", "EODCTL.DAT"};
const std::vector<std::string> ACTIVITY_FILES = {"DATA01.DAT", "DATA01.IDX", "DATA02.DAT",
                                                 "EODCTL.DAT", "DATA00.DAT"};
const std::vector<std::string> RATE_FILES = {"DATA01.DAT", "DATA01.IDX", "DATA02.DAT",
                                             "EODCTL.DAT", "DATA00.DAT", "DATA05.DAT"};

const std::vector<std::string> MEMBER_FILES = {"DATA01.DAT", "DATA01.IDX"};

// A report of two phases: the extraction with its keys, SORTER, the printing. The
// extraction asks for no key, but a message it shows waits for one.
std::vector<Step> sorted(const std::string& name, const std::string& first,
                         const std::string& second) {
  return {{name, first + " "}, {"SORTER", " "}, {name, second}};
}

const ProgramRow PROGRAMS[] = {
    {"HRMENU", {}, {{"HRMENU", "21031585Y{F1}"}}, "RPT21"},
    {"RPT01", MEMBER_FILES, {{"RPT01", "N"}}, "HRMENU"},
    {"RPT02", {"DATA01.DAT"}, sorted("RPT02", "", "N"), "HRMENU"},
    {"RPT03", MEMBER_FILES, {{"RPT03", "N"}}, "HRMENU"},
    {"RPT04", {"DATA01.DAT", "DATA05.DAT"}, sorted("RPT04", "", "N"), "HRMENU"},
    {"RPT05", MEMBER_FILES, sorted("RPT05", "", "N"), "HRMENU"},
    {"RPT06", MEMBER_FILES, sorted("RPT06", "", "N"), "HRMENU"},
    {"RPT07", MEMBER_FILES, {{"RPT07", "N"}}, "HRMENU"},
    {"RPT08", {"DATA00.DAT", "DATA01.DAT", "DATA01.IDX"}, {{"RPT08", "1{F1}"}}, "HRMENU"},
    {"RPT09", {"DATA01.DAT"}, sorted("RPT09", "010185123185Y", "N{F1}"), "HRMENU"},
    {"RPT10", {"DATA01.DAT"}, sorted("RPT10", "010185123185Y", "N{F1}"), "HRMENU"},
    {"RPT11", MEMBER_FILES, {{"RPT11", "N"}}, "HRMENU"},
    {"RPT12",
     {"DATA01.DAT", "DATA01.IDX", "DATA03.DAT", "DATA04.DAT", "EODCTL.DAT", "DATA00.DAT"},
     {{"RPT12", "YN{F1}"}},
     "HRMENU"},
    {"RPT13", {"DATA01.DAT", "DATA03.DAT", "DATA04.DAT"}, sorted("RPT13", "", "N"), "HRMENU"},
    {"RPT14",
     {"DATA01.DAT", "DATA02.DAT"},
     sorted("RPT14", "", "09N"),
     "HRMENU",
     "09-01-84 TO 09-30-84"},
    {"RPT15",
     {"DATA01.DAT", "DATA02.DAT", "DATA05.DAT"},
     {{"RPT15", "02N"}},
     "HRMENU",
     "02-01-85 TO 02-28-85"},
    {"RPT19", ACTIVITY_FILES, {{"RPT19", "03YN{F1}"}}, "HRMENU"},
    {"RPT20", RATE_FILES, {{"RPT20", "03YN{F1}"}}, "HRMENU"},
    {"RPT21", ACTIVITY_FILES, {{"RPT21", "03N{F1}"}}, "HRMENU"},
    {"RPT22", RATE_FILES, {{"RPT22", "03N{F1}"}}, "HRMENU"},
    {"RPT23", ACTIVITY_FILES, {{"RPT23", "YN{F1}"}}, "HRMENU"},
    {"RPT24", RATE_FILES, {{"RPT24", "YN{F1}"}}, "HRMENU"},
    {"RPT25", ACTIVITY_FILES, {{"RPT25", "N"}}, "HRMENU"},
    {"RPT26", RATE_FILES, {{"RPT26", "N"}}, "HRMENU"},
};

void PrintTo(const ProgramRow& row, std::ostream* os) { *os << row.name; }

// Every program of the suite is a row, but MAINSEL, which reads no file, and
// SORTER, which runs as a step of the reports that sort; every step is a program.
TEST(BadFilesTable, HoldsEveryProgram) {
  for (const programs::Program& p : programs::PROGRAMS) {
    if (p.name == "MAINSEL" || p.name == "SORTER") continue;
    EXPECT_TRUE(std::ranges::any_of(PROGRAMS, [&](const ProgramRow& r) {
      return r.name == p.name;
    })) << p.name;
  }
  for (const ProgramRow& row : PROGRAMS)
    for (const Step& step : row.steps)
      EXPECT_NE(programs::find_program(step.name), nullptr) << row.name << ": " << step.name;
}

// The ways a file can be bad, each made in place of the named file.
struct BadKind {
  const char* what;
  std::function<void(const std::string&)> make;
};
const BadKind BAD_KINDS[] = {
    {"a link to DATA01.DAT",
     [](const std::string& f) {
       fs::remove(f);
       fs::create_symlink("DATA01.DAT", f);
     }},
    {"a hard link to DATA01.DAT",
     [](const std::string& f) {
       fs::remove(f);
       fs::create_hard_link("DATA01.DAT", f);
     }},
    {"a named pipe",
     [](const std::string& f) {
       fs::remove(f);
       ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
     }},
    {"a directory",
     [](const std::string& f) {
       fs::remove(f);
       fs::create_directory(f);
     }},
    {"missing", [](const std::string& f) { fs::remove(f); }},
    {"cut short", [](const std::string& f) { fs::resize_file(f, fs::file_size(f) / 2 - 1); }},
};

// Ends the test program when a case has not finished in time: a program that
// waits for ever (an open of a named pipe) is a failure, not a hung test.
class Watchdog {
 public:
  Watchdog(std::string what, std::chrono::seconds limit)
      : thread_([this, what = std::move(what), limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "blocked for %lld s: %s\n", static_cast<long long>(limit.count()),
                         what.c_str());
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// What a name in the data directory is: its kind, and the bytes of a file.
std::map<std::string, std::string> snapshot(const kit::ScratchDir& dir) {
  std::map<std::string, std::string> seen;
  for (const std::string& name : DEPARTMENT_FILES) {
    std::error_code ec;
    fs::file_status link = fs::symlink_status(name, ec);
    std::string& s = seen[name];
    if (fs::is_symlink(link)) s = "link to " + fs::read_symlink(name).string() + ", ";
    if (fs::is_regular_file(name, ec))
      s += "file " + std::to_string(std::hash<std::string>{}(dir.read(name)));
    else if (fs::is_fifo(name, ec))
      s += "pipe";
    else if (fs::is_directory(name, ec))
      s += "directory";
    else
      s += "nothing";
  }
  return seen;
}

struct Outcome {
  std::string started;   // the program the run ended by starting
  std::string printed;   // every step's printed bytes
  std::string messages;  // row 24 at every key a program waited for
  bool keys_ran_out = false;
};

Outcome run_steps(const ProgramRow& row) {
  Outcome o;
  for (std::size_t i = 0; i < row.steps.size(); ++i) {
    const Step& step = row.steps[i];
    HookedRig rig;
    try {
      o.started = rig.run(programs::find_program(step.name)->run, step.keys);
    } catch (const platform::KeysExhausted&) {
      o.keys_ran_out = true;
    }
    o.printed += rig.printer.bytes();
    for (const std::string& r : rig.keys.rows24) o.messages += activity_fixture::trimmed(r) + "\n";
    if (o.keys_ran_out || i + 1 == row.steps.size() || o.started != row.steps[i + 1].name) break;
  }
  return o;
}

class BadFiles : public ::testing::TestWithParam<ProgramRow> {};

TEST_P(BadFiles, EveryKindOfBadFileEndsInAMessageOrAPrintoutAndTheNextProgram) {
  const ProgramRow& row = GetParam();
  const std::string handoff = "\"03\",\"15\",\"85\"\r\n";
  const bool menu = row.name == "HRMENU";
  auto prepare = [&](const kit::ScratchDir& dir) {
    (void)dir;
    kit::Department d = activity_fixture::department();
    d.members[0].teams[0] = 3;  // a team member, so the team list has a page
    d.achievements.resize(d.members.size());
    d.achievements[0][20 + 3 - 1] = "061284";
    kit::write_department(".", d);
    kit::write_bytes("HDRREC.DAT", handoff);
  };

  {  // All files whole: the run prints with the date and ends as it should.
    kit::ScratchDir dir;
    prepare(dir);
    Watchdog watchdog(row.name + " with whole files", std::chrono::seconds(20));
    Outcome o = run_steps(row);
    EXPECT_FALSE(o.keys_ran_out);
    EXPECT_EQ(o.started, row.last);
    if (menu) {
      EXPECT_EQ(dir.read("HDRREC.DAT"), handoff);
    } else {
      EXPECT_NE(o.printed.find(row.dated), std::string::npos) << o.printed;
    }
  }

  std::vector<std::string> targets = DEPARTMENT_FILES;
  targets.push_back("HDRREC.DAT");
  for (const std::string& target : targets) {
    for (const BadKind& kind : BAD_KINDS) {
      const bool self_link =
          target == "DATA01.DAT" && std::string(kind.what).find("link") != std::string::npos;
      if (self_link) continue;
      const std::string what = row.name + " with " + target + " " + kind.what;
      SCOPED_TRACE(what);
      kit::ScratchDir dir;
      prepare(dir);
      kind.make(target);
      const auto before = snapshot(dir);

      Outcome o;
      {
        Watchdog watchdog(what, std::chrono::seconds(20));
        o = run_steps(row);
      }

      EXPECT_FALSE(o.keys_ran_out) << "it still waits for keys; it showed:\n" << o.messages;
      EXPECT_EQ(snapshot(dir), before);  // no department file changed, none written through
      const bool unreadable = std::string(kind.what) == "a named pipe" ||
                              std::string(kind.what) == "a directory" ||
                              std::string(kind.what) == "missing";
      const bool read = std::find(row.reads.begin(), row.reads.end(), target) != row.reads.end();
      const std::string missing = "FILE " + target + " IS MISSING OR UNREADABLE - PRESS ANY KEY";
      if (read && unreadable) {
        EXPECT_NE(o.messages.find(missing), std::string::npos) << o.messages;
        EXPECT_EQ(o.printed, "");
        EXPECT_EQ(o.started, "HRMENU");
        continue;
      }
      EXPECT_EQ(o.messages.find(missing), std::string::npos) << o.messages;
      // A message held until a key (and the menu after it), or the printout.
      const bool told = o.messages.find("PRESS ANY KEY") != std::string::npos ||
                        o.messages.find("INVALID") != std::string::npos;
      if (menu) {
        if (target == "HDRREC.DAT" && std::string(kind.what) == "a directory") {
          EXPECT_NE(o.messages.find("CANNOT WRITE HDRREC.DAT"), std::string::npos);
          EXPECT_EQ(o.started, "MAINSEL");
        } else {
          EXPECT_EQ(o.started, "RPT21");
          EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("HDRREC.DAT")));
          EXPECT_EQ(dir.read("HDRREC.DAT"), handoff);
        }
        continue;
      }
      EXPECT_EQ(o.started, "HRMENU");
      EXPECT_TRUE(told || !o.printed.empty()) << o.messages;
      if (target == "HDRREC.DAT") {
        // Whatever stands in its place is no date: the report prints without one.
        EXPECT_FALSE(told) << o.messages;
        EXPECT_NE(o.printed, "");
        EXPECT_EQ(o.printed.find(row.dated), std::string::npos);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, BadFiles, ::testing::ValuesIn(PROGRAMS),
                         [](const ::testing::TestParamInfo<ProgramRow>& row) {
                           return row.param.name;
                         });

}  // namespace
