// The reports that sort, stopped or left at every turn: a sort cut short is
// redone and prints what a clean run prints, and no way out of a report leaves a
// work file, its request or a temporary of SORTER's behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "framework/runner.h"
#include "hooked_rig.h"
#include "leftovers.h"
#include "outside/sorter.h"
#include "platform/descriptors.h"
#include "platform/signals.h"
#include "records/sortreq.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

namespace fs = std::filesystem;
using Program = void (*)(framework::Console&);

// A report that sorts: its two phases with the keys that drive each to SORTER
// and to its end, the file SORTER sorts for it, and the department files each
// phase opens.
struct TwoPhase {
  std::string name;
  Program program;
  records::WorkFile sorted_file;
  std::size_t length;
  std::string first_keys;   // to SORTER
  std::string second_keys;  // from the printing to the menu
  std::vector<std::string> first_reads, second_reads;
  std::string f1_first{}, f1_second{};  // keys that leave by F1 in a phase, where there is one
  std::string opening{};                // what the printing phase asks before it opens its files
};

const TwoPhase REPORTS[] = {
    {"RPT02",
     programs::rpt02,
     records::WorkFile::DATA01_RDX,
     33,
     "",
     "N",
     {"DATA01.DAT"},
     {"DATA01.DAT"}},
    {"RPT04",
     programs::rpt04,
     records::WorkFile::DATA01_RDX,
     11,
     "",
     "N",
     {"DATA01.DAT"},
     {"DATA01.DAT", "DATA05.DAT"}},
    {"RPT05",
     programs::rpt05,
     records::WorkFile::WORKDETL_DAT,
     40,
     "",
     "N",
     {"DATA01.DAT", "DATA01.IDX"},
     {}},
    {"RPT06",
     programs::rpt06,
     records::WorkFile::WORKDETL_DAT,
     55,
     "",
     "N",
     {"DATA01.DAT", "DATA01.IDX"},
     {}},
    {"RPT09",
     programs::rpt09,
     records::WorkFile::WORKDETL_DAT,
     35,
     "010185123185Y",
     "N{F1}",
     {"DATA01.DAT"},
     {},
     "0101{F1}"},
    {"RPT10",
     programs::rpt10,
     records::WorkFile::WORKDETL_DAT,
     40,
     "010185123185Y",
     "N{F1}",
     {"DATA01.DAT"},
     {},
     "{F1}"},
    {"RPT13",
     programs::rpt13,
     records::WorkFile::WORKDETL_RDX,
     15,
     "",
     "N",
     {"DATA01.DAT", "DATA03.DAT"},
     {"DATA04.DAT"}},
    {"RPT14",
     programs::rpt14,
     records::WorkFile::DATA01_RDX,
     33,
     "",
     "09N",
     {"DATA01.DAT"},
     {"DATA01.DAT", "DATA02.DAT"},
     "",
     "{F1}",
     "09"},
};

void PrintTo(const TwoPhase& r, std::ostream* os) { *os << r.name; }

// A department in an order of its own in every report: by record (123, 45, 77
// deleted, 88) shifts A, C, -, B, levels, teams and seniority 1, 3, -, 2; by ID
// (45, 77, 88, 123) shifts C, -, B, A.
void write_department() {
  kit::Department d = activity_fixture::department();
  const char* shifts[] = {"A", "C", "", "B"};
  const char* levels[] = {"1", "3", "", "2"};
  const char* seniority[] = {"  1", "  3", "  4", "  2"};
  const char* expires[] = {"120185", "060185", "", "030185"};
  const int teams[] = {1, 3, 0, 2};
  d.achievements.resize(d.members.size());
  for (std::size_t i = 0; i < d.members.size(); ++i) {
    kit::Member& m = d.members[i];
    m.assignment = shifts[i];
    m.seniority = seniority[i];
    m.cert_level = m.ems_level = levels[i];
    m.cert_expires = m.ems_expires = expires[i];
    m.teams[0] = teams[i];
    if (teams[i]) d.achievements[i][20 + teams[i] - 1] = "061284";
  }
  kit::write_department(".", d);
  activity_fixture::write_report_date();
}

// Whatever a report that sorts may leave: its work files, its request, SORTER's
// temporaries.
std::vector<std::string> left_behind() {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    const bool work = name == "DATA01.RDX" || name.starts_with("WORKDETL.") ||
                      name == "TEMPDETL.DAT" || name == "TESTDATE.DAT" || name == "SORTPARM.DAT" ||
                      name.find(".SORTING.") != std::string::npos;
    if (work) left.push_back(name);
  }
  return left;
}

struct Outcome {
  std::string started;   // the program the last step started
  std::string printed;   // what every step printed
  std::string messages;  // row 24 at every key asked for
  std::string screens;   // the whole screen at every key asked for
};

// Runs one program in a fresh rig and adds what it did to the run.
void step(Outcome& run, Program program, const std::string& keys,
          const std::function<void(platform::ScriptedStarter&)>& set_up = {}) {
  HookedRig rig;
  if (set_up) set_up(rig.starter);
  rig.keys.before_key = [&](int) { run.screens += rig.screen.dump(); };
  try {
    run.started = rig.run(program, keys);
  } catch (const platform::KeysExhausted&) {
    run.started = "(waits for a key)";
  }
  run.printed += rig.printer.bytes();
  for (const std::string& r : rig.keys.rows24) run.messages += activity_fixture::trimmed(r) + "\n";
}

// The whole run of a report from its first phase to the menu.
Outcome whole_run(const TwoPhase& r) {
  Outcome run;
  step(run, r.program, r.first_keys);
  if (run.started != "SORTER") return run;
  step(run, programs::sorter, "");
  if (run.started != r.name) return run;
  step(run, r.program, r.second_keys);
  return run;
}

// The end of a run between two programs of it (SORTER killed after its rename,
// the terminal window closed as the report starts again): what the programs of
// the run held open goes with them, and their files stay on disk.
void end_the_run() {
  struct stat st {};
  if (lstat("SORTPARM.DAT", &st) == 0)
    for (int fd : platform::descriptors_open_on(st)) close(fd);
}

// A step that ends by a raise out of the program once the keys are used up (F1
// on a terminal too small, a keyboard that can no longer be read), through the
// runner of the real programs: started tells the exit status.
void raising_step(Outcome& run, Program program, const std::string& keys, const char* why) {
  HookedRig rig;
  type_keys(rig.keys, keys);
  rig.keys.before_key = [&](int) {
    run.screens += rig.screen.dump();
    if (rig.keys.left() == 0) throw std::runtime_error(why);
  };
  int status = framework::run_program(rig.con, program, [] {});
  run.started = "(status " + std::to_string(status) + ")";
  run.printed += rig.printer.bytes();
}

// SORTER ended by sig with its sorted records beside the work file, in a child
// process with the handlers of the real programs.
void sorter_signalled(Outcome& run, int sig) {
  pid_t pid = fork();
  if (pid == 0) {
    platform::catch_ending_signals();
    HookedRig rig;
    programs::sort_and_start(rig.con, [sig] { return raise(sig) == 0; });
    _exit(0);  // not reached: the signal ends the child
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.started = WIFSIGNALED(status)
                    ? "(ended by " + std::string(sigabbrev_np(WTERMSIG(status))) + ")"
                    : "(status " + std::to_string(WEXITSTATUS(status)) + ")";
}

// A part record at the end of DATA01.DAT, and an index entry past its end: the
// first phase tells them, its work files written, before SORTER.
void damage_department() {
  std::ofstream("DATA01.DAT", std::ios::binary | std::ios::app) << "x";
  std::ofstream("DATA01.IDX", std::ios::binary | std::ios::app) << kit::index_record(999, 99);
}

class WorkFiles : public ::testing::TestWithParam<TwoPhase> {};

// A request left by an earlier run, over a work file as SORTER sorted it, cut to
// one record or empty (each of them whole records in order): the report started
// from the menu asks again what it asks, and its whole run shows and prints what
// a first run does, byte for byte.
TEST_P(WorkFiles, ARequestOfAnEarlierRunIsAskedAgain) {
  const TwoPhase& r = GetParam();
  Outcome first;
  {
    kit::ScratchDir dir;
    write_department();
    first = whole_run(r);
    ASSERT_EQ(first.started, "HRMENU") << first.messages;
  }
  for (std::size_t kept : {std::size_t{99}, std::size_t{1}, std::size_t{0}}) {
    SCOPED_TRACE(kept == 99 ? "sorted" : kept == 1 ? "one record" : "empty");
    kit::ScratchDir dir;
    write_department();
    Outcome earlier;
    step(earlier, r.program, r.first_keys);
    step(earlier, programs::sorter, "");
    ASSERT_EQ(earlier.started, r.name);
    end_the_run();
    const std::string work(records::work_file_name(r.sorted_file));
    if (kept < 99) fs::resize_file(work, kept * r.length);
    ASSERT_TRUE(records::work_file_sorted(r.sorted_file, r.length));
    activity_fixture::write_report_date();  // as the menu writes it for the new start

    Outcome again = whole_run(r);
    EXPECT_EQ(again.started, first.started) << again.messages;
    EXPECT_EQ(again.screens, first.screens);
    EXPECT_EQ(again.messages, first.messages);
    EXPECT_EQ(again.printed, first.printed);
    EXPECT_EQ(left_behind(), std::vector<std::string>{});
  }
}

// SORTER killed just before its rename: the work file stays as the first phase
// wrote it, the request still names the report, and SORTER's temporary lies
// beside it. The report started again does the first phase over and prints what
// a clean run prints.
TEST_P(WorkFiles, ASortCutShortIsRedoneAndPrintsAsACleanRun) {
  const TwoPhase& r = GetParam();
  std::string clean;
  {
    kit::ScratchDir dir;
    write_department();
    Outcome run = whole_run(r);
    ASSERT_EQ(run.started, "HRMENU") << run.messages;
    clean = run.printed;
    ASSERT_NE(clean, "");
  }
  kit::ScratchDir dir;
  write_department();
  Outcome first;
  step(first, r.program, r.first_keys);
  ASSERT_EQ(first.started, "SORTER");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    programs::sort_in_place(records::work_file_name(r.sorted_file), r.length,
                            [] { return raise(SIGKILL) == 0; });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  std::vector<std::string> stopped = left_behind();
  ASSERT_TRUE(std::any_of(stopped.begin(), stopped.end(),
                          [](const std::string& n) { return n.find(".SORTING.") != n.npos; }));
  ASSERT_FALSE(records::work_file_sorted(r.sorted_file, r.length))
      << "the department must not be in the report's order already";

  activity_fixture::write_report_date();  // as the menu writes it for the new start
  Outcome again = whole_run(r);
  EXPECT_EQ(again.started, "HRMENU") << again.messages;
  EXPECT_EQ(again.printed, clean);
  // SORTER's temporary stays while it is young, as one whose writer has not yet
  // locked it would; a day old, it goes with the next way out of a report.
  std::vector<std::string> sorting;
  for (const std::string& name : stopped)
    if (name.find(".SORTING.") != name.npos) sorting.push_back(name);
  EXPECT_EQ(left_behind(), sorting);
  for (const std::string& name : sorting) leftovers::age(name, 2);
  activity_fixture::write_report_date();
  EXPECT_EQ(whole_run(r).printed, clean);
  EXPECT_EQ(left_behind(), std::vector<std::string>{});
}

// Every way out of the report: the end by "N", F1 where a phase has it, each
// department file a phase opens found missing, the activity of a member cut
// short, SORTER refusing the request, a raise out of either phase (F1 on a
// terminal too small at an entry screen or the closing question, a keyboard that
// can no longer be read) and SORTER ended by a signal. A way out that ends the
// run takes HDRREC.DAT with it, as the report's own end would have.
TEST_P(WorkFiles, EveryWayOutLeavesNoWorkFile) {
  const TwoPhase& r = GetParam();
  struct Way {
    std::string what;
    std::function<Outcome()> run;
    std::string message;             // shown on the way out, if any
    std::string started = "HRMENU";  // what the last step started, or how it ended
    bool date_goes = false;          // the run ends: HDRREC.DAT goes with it
  };
  std::vector<Way> ways;
  ways.push_back({"N", [&] { return whole_run(r); }, ""});
  auto to_second = [&](const std::function<void()>& then, const std::string& keys) {
    return [=] {
      Outcome run;
      step(run, r.program, r.first_keys);
      step(run, programs::sorter, "");
      then();
      step(run, r.program, keys);
      return run;
    };
  };
  if (!r.f1_first.empty())
    ways.push_back({"F1 in the first phase",
                    [&] {
                      Outcome run;
                      step(run, r.program, r.f1_first);
                      return run;
                    },
                    ""});
  if (!r.f1_second.empty())
    ways.push_back({"F1 in the second phase", to_second([] {}, r.f1_second), ""});
  for (const std::string& f : r.first_reads)
    ways.push_back({f + " missing in the first phase",
                    [&, f] {
                      fs::remove(f);
                      Outcome run;
                      step(run, r.program, r.first_keys + " ");
                      return run;
                    },
                    "FILE " + f + " IS MISSING OR UNREADABLE - PRESS ANY KEY"});
  for (const std::string& f : r.second_reads)
    ways.push_back({f + " missing in the second phase",
                    to_second([f] { fs::remove(f); }, r.opening + " "),
                    "FILE " + f + " IS MISSING OR UNREADABLE - PRESS ANY KEY"});
  if (r.name == "RPT14")
    ways.push_back(
        {"the activity cut short",
         to_second([] { fs::resize_file("DATA02.DAT", 515 * 12 + 100); }, r.opening + " "),
         "ACTIVITY RECORDS OF ID NO 88 ARE MISSING - PRESS ANY KEY"});
  ways.push_back({"SORTER cannot start the report",
                  [&] {
                    Outcome run;
                    step(run, r.program, r.first_keys);
                    step(run, programs::sorter, " ",
                         [&](platform::ScriptedStarter& s) { s.missing = {r.name}; });
                    return run;
                  },
                  "PROGRAM " + r.name + " NOT FOUND - PRESS ANY KEY"});
  ways.push_back({"SORTER refuses the request",
                  [&] {
                    Outcome run;
                    step(run, r.program, r.first_keys);
                    kit::write_bytes(
                        "SORTPARM.DAT",
                        records::sort_request_record(
                            {.program = r.name,
                             .kind = r.name == "RPT05" ? '2' : '1',
                             .file = std::string(records::work_file_name(r.sorted_file)),
                             .record_length = 511}));
                    step(run, programs::sorter, " ");
                    return run;
                  },
                  "SORT REQUEST GIVES A WRONG RECORD LENGTH - PRESS ANY KEY"});
  ways.push_back({"the keyboard can no longer be read at the note of damaged data",
                  [&] {
                    damage_department();
                    Outcome run;
                    raising_step(run, r.program, r.first_keys,
                                 "the keyboard can no longer be read");
                    return run;
                  },
                  "", "(status 1)", true});
  if (!r.f1_first.empty())
    ways.push_back({"F1 on a terminal too small at the first phase's entry screen",
                    [&] {
                      Outcome run;
                      raising_step(run, r.program, "", "ended by F1: the terminal is too small");
                      return run;
                    },
                    "", "(status 1)", true});
  // At the printing phase's first key: report 14's month, the others' closing
  // question.
  ways.push_back({"F1 on a terminal too small in the printing phase",
                  [&] {
                    Outcome run;
                    step(run, r.program, r.first_keys);
                    step(run, programs::sorter, "");
                    raising_step(run, r.program, "", "ended by F1: the terminal is too small");
                    return run;
                  },
                  "", "(status 1)", true});
  for (int sig : {SIGHUP, SIGINT, SIGTERM})
    ways.push_back({std::string("SORTER ended by SIG") + sigabbrev_np(sig) + " before its rename",
                    [&, sig] {
                      Outcome run;
                      step(run, r.program, r.first_keys);
                      sorter_signalled(run, sig);
                      return run;
                    },
                    "", std::string("(ended by ") + sigabbrev_np(sig) + ")", true});

  for (const Way& way : ways) {
    SCOPED_TRACE(r.name + ", " + way.what);
    kit::ScratchDir dir;
    write_department();
    Outcome run = way.run();
    EXPECT_EQ(run.started, way.started) << run.messages;
    if (!way.message.empty()) {
      EXPECT_NE(run.messages.find(way.message + "\n"), std::string::npos) << run.messages;
    }
    EXPECT_EQ(left_behind(), std::vector<std::string>{});
    if (way.date_goes) {
      EXPECT_FALSE(fs::exists(fs::symlink_status("HDRREC.DAT")));
    }
  }
}

// Runs child in a child process that handles the catchable signals as the real
// programs do; whether the child ended by SIGTERM.
::testing::AssertionResult ends_by_sigterm(const std::function<void()>& child) {
  pid_t pid = fork();
  if (pid < 0) return ::testing::AssertionFailure() << "cannot fork";
  if (pid == 0) {
    platform::catch_ending_signals();
    try {
      child();
    } catch (...) {
    }
    _exit(0);  // not reached: the signal ends the child
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return ::testing::AssertionFailure() << "no child";
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "ended with status " << status;
}

// The signal's handler of the real program, in a child process: a SIGTERM while
// the first phase waits on its message of damaged data (the work files written,
// no request yet), and one as SORTER is being started (the request written too).
// The child ends by the signal and leaves nothing of the report's, its date
// included.
TEST_P(WorkFiles, ASignalInTheFirstPhaseLeavesNoWorkFile) {
  const TwoPhase& r = GetParam();
  // The signal, once the report's files are there to be removed.
  static void (*const stop)() = [] {
    if (left_behind().empty()) _exit(3);
    raise(SIGTERM);
  };
  struct StopAtSorter : platform::ScriptedStarter {
    bool at_sorter = false;
    bool start(std::string_view name) override {
      if (name == "SORTER") at_sorter ? stop() : _exit(4);  // the damage was not told
      return ScriptedStarter::start(name);
    }
  };
  for (bool at_sorter : {false, true}) {
    SCOPED_TRACE(at_sorter ? "as SORTER starts" : "at the message of damaged data");
    kit::ScratchDir dir;
    write_department();
    // A part record at the end of DATA01.DAT, and an index entry past its end: the
    // first phase tells them before SORTER.
    if (!at_sorter) {
      kit::write_bytes("DATA01.DAT", dir.read("DATA01.DAT") + "x");
      kit::write_bytes("DATA01.IDX", dir.read("DATA01.IDX") + kit::index_record(999, 99));
    }
    EXPECT_TRUE(ends_by_sigterm([&] {
      platform::ScriptedScreen screen;
      HookedKeyboard keys;
      platform::MemoryPrinter printer;
      StopAtSorter starter;
      starter.at_sorter = at_sorter;
      framework::Console con{screen, keys, printer, starter};
      const std::size_t typed = r.first_keys.size();
      keys.before_key = [&](int asked) {
        if (static_cast<std::size_t>(asked) > typed) stop();
      };
      type_keys(keys, r.first_keys + " ");
      r.program(con);
    }));
    EXPECT_EQ(left_behind(), std::vector<std::string>{});
    EXPECT_FALSE(dir.exists("HDRREC.DAT"));
  }
}

// A report's way out, and SORTER between its phases, remove of SORTER's
// temporaries only what a gone sort left a day ago: the names a person might use
// beside the work files stay (report 4 over DATA01.RDX, report 9 over
// WORKDETL.DAT).
TEST(WorkFilesBeside, OnlyTheTemporariesOfAGoneSortGo) {
  for (const char* name : {"RPT04", "RPT09"}) {
    SCOPED_TRACE(name);
    const TwoPhase& r = *std::find_if(std::begin(REPORTS), std::end(REPORTS),
                                      [&](const TwoPhase& t) { return t.name == name; });
    kit::ScratchDir dir;
    write_department();
    std::vector<leftovers::Planted> table;
    for (const char* file : {"DATA01.RDX", "WORKDETL.DAT", "WORKDETL.RDX"})
      for (const leftovers::Planted& p : leftovers::beside(std::string(file) + ".SORTING"))
        table.push_back(p);
    auto live = leftovers::plant(".", table);
    Outcome run = whole_run(r);
    EXPECT_EQ(run.started, "HRMENU") << run.messages;
    EXPECT_NE(run.printed, "");
    leftovers::expect_swept(".", table);
  }
}

INSTANTIATE_TEST_SUITE_P(Reports, WorkFiles, ::testing::ValuesIn(REPORTS),
                         [](const ::testing::TestParamInfo<TwoPhase>& r) { return r.param.name; });

// Report 15 sorts nothing, but it writes WORKDETL.DAT and reads it back for its
// listings: a signal at its closing question, in a child process, leaves none.
TEST(WorkFilesOfTheSummary, ASignalAtTheClosingQuestionLeavesNoWorkFile) {
  kit::ScratchDir dir;
  write_department();
  EXPECT_TRUE(ends_by_sigterm([&] {
    platform::ScriptedScreen screen;
    HookedKeyboard keys;
    platform::MemoryPrinter printer;
    platform::ScriptedStarter starter;
    framework::Console con{screen, keys, printer, starter};
    keys.before_key = [&](int asked) {
      if (asked > 2) {  // the month typed: the listings are printed
        if (!dir.exists("WORKDETL.DAT")) _exit(3);
        raise(SIGTERM);
      }
    };
    type_keys(keys, "03 ");
    programs::rpt15(con);
  }));
  EXPECT_EQ(left_behind(), std::vector<std::string>{});
}

}  // namespace
