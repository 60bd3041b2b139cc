// The real printer under the framework: what is in PRINTER.TXT at each point of a
// program (items held, then written at a key wait, at a full buffer, at the start
// of another program, an open line at a wait, at the end and at a signal), and a PRINTER.TXT that
// must not be written: the row-24 message, the other file untouched, nothing waiting.
// The runs noted in PRINTER.LOG beside it, each once its first bytes are written,
// and a PRINTER.LOG that must not be written, left alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/console.h"
#include "framework/printout.h"
#include "members.h"
#include "platform/real.h"
#include "platform/run_log.h"
#include "platform/scripted.h"
#include "platform/signals.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

using framework::Console;
using framework::Printout;

// A program's console over the real printer.
struct RealPrinterRig {
  platform::ScriptedScreen screen;
  platform::ScriptedKeyboard keys;
  platform::FilePrinter printer;
  platform::ScriptedStarter starter;
  Console con{screen, keys, printer, starter};
};

std::string file(const kit::ScratchDir& dir) {
  return dir.exists("PRINTER.TXT") ? dir.read("PRINTER.TXT") : "";
}

TEST(RealPrinter, TheFileHoldsWhatWasPrintedAtEachWaitAndStart) {
  kit::ScratchDir dir;
  const std::string line = std::string(78, 'X') + "\r\n";
  const std::size_t fit = platform::FilePrinter::BUFFER_SIZE / line.size();
  std::string lines;
  for (std::size_t i = 0; i < fit + 60; ++i) lines += line;

  struct Step {
    const char* what;
    std::function<void(Console&, Printout&)> act;
    std::string file;  // PRINTER.TXT after the step
  };
  const std::string page = "        NAME    12.5\r\n\f\r\n";
  const Step steps[] = {
      {"an item", [](Console&, Printout& out) { out.at(9, "NAME"); }, ""},
      {"a number, a line end",
       [](Console&, Printout& out) { out.at(17, 12.5f, "##.#").end_line(); }, ""},
      {"a form feed", [](Console&, Printout& out) { out.form_feed(); }, ""},
      {"a wait for a key", [](Console& con, Printout&) { framework::wait_key(con); }, page},
      {"nothing new, a wait", [](Console& con, Printout&) { framework::wait_key(con); }, page},
      {"more than the buffer holds",
       [&](Console&, Printout& out) {
         for (std::size_t i = 0; i < fit + 60; ++i) out.text(std::string(78, 'X')).end_line();
       },
       page + lines.substr(0, fit * line.size())},
      {"the start of another program",
       [](Console& con, Printout&) {
         EXPECT_THROW(framework::start_program(con, "HRMENU"), framework::ProgramEnded);
       },
       page + lines},
      {"a line left open", [](Console&, Printout& out) { out.at(3, "OPEN"); }, page + lines},
      {"a wait with the line open", [](Console& con, Printout&) { framework::wait_key(con); },
       page + lines + "  OPEN"},
  };
  RealPrinterRig rig;
  rig.keys.type("xxx");
  Printout out(rig.con);
  for (const Step& step : steps) {
    step.act(rig.con, out);
    EXPECT_EQ(file(dir), step.file) << step.what;
  }
  EXPECT_FALSE(rig.con.printer_failed);
}

TEST(RealPrinter, ThePrinterThatHeldBytesWritesThemWhenTheProgramEnds) {
  kit::ScratchDir dir;
  {
    RealPrinterRig rig;
    Printout out(rig.con);
    out.at(5, "LAST").end_line().at(3, "OPEN");
    EXPECT_EQ(file(dir), "");
  }
  EXPECT_EQ(file(dir), "    LAST\r\n  OPEN");
}

// A program ended by a signal in the middle of a line, in a child process: the
// lines before and the open line are in the file, once each.
TEST(RealPrinter, ASignalInTheMiddleOfALineWritesItOut) {
  const std::string wide(5000, 'W');  // one item of many lines' length
  struct Case {
    const char* what;
    void (*print)(Printout&, const std::string&);
    std::string file;
  } cases[] = {
      {"an open line",
       [](Printout& out, const std::string&) { out.at(5, "LINE").end_line().at(3, 7.0f, "##"); },
       "    LINE\r\n   7"},
      {"an open line of one long item",
       [](Printout& out, const std::string& w) { out.text("A").text(w).at(5010, "B"); },
       "A" + wide + std::string(8, ' ') + "B"},
      {"a form feed", [](Printout& out, const std::string&) { out.text("END").form_feed(); },
       "END\f\r\n"},
      {"two hundred lines",
       [](Printout& out, const std::string&) {
         for (int i = 0; i < 200; ++i) out.text(std::string(78, 'L')).end_line();
       },
       [] {
         std::string lines;
         for (int i = 0; i < 200; ++i) lines += std::string(78, 'L') + "\r\n";
         return lines;
       }()},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      platform::catch_ending_signals();
      RealPrinterRig rig;
      Printout out(rig.con);
      c.print(out, wide);
      raise(SIGTERM);
      _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.what;
    EXPECT_EQ(file(dir), c.file) << c.what;
  }
}

// RPT01 over one member with PRINTER.TXT as something that must not be written:
// the printer message on row 24 at the closing question.
void expect_printer_message(const char* what) {
  RealPrinterRig rig;
  EXPECT_THROW(programs::rpt01(rig.con), platform::KeysExhausted) << what;
  EXPECT_EQ(rig.screen.text_at(12, 31, 28), "PRINT ANOTHER REPORT (Y/N) _") << what;
  EXPECT_EQ(rig.screen.row(24).substr(0, 40), framework::PRINTER_ERROR) << what;
}

void write_one_member() {
  kit::Department d;
  d.members = {test_members::member(7, "ONE, MEMBER")};
  kit::write_department(".", d);
}

TEST(RealPrinter, APrinterFileThatMustNotBeWrittenGivesTheMessage) {
  struct Case {
    const char* what;
    void (*make)();
  } cases[] = {
      {"a directory", [] { mkdir("PRINTER.TXT", 0755); }},
      {"a link to a department file", [] { symlink("DATA01.DAT", "PRINTER.TXT"); }},
      {"a second name of a department file", [] { link("DATA01.DAT", "PRINTER.TXT"); }},
      {"a pipe with no reader", [] { mkfifo("PRINTER.TXT", 0644); }},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    write_one_member();
    const std::string before = dir.read("DATA01.DAT");
    c.make();
    expect_printer_message(c.what);
    EXPECT_EQ(dir.read("DATA01.DAT"), before) << c.what;
  }

  // A pipe with a reader gets nothing, and the report does not wait for it.
  kit::ScratchDir dir;
  write_one_member();
  mkfifo("PRINTER.TXT", 0644);
  int reader = open("PRINTER.TXT", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  expect_printer_message("a pipe with a reader");
  char byte;
  EXPECT_EQ(read(reader, &byte, 1), 0);
  close(reader);
}

// A file the program may not write (run as an ordinary user: the owner of every
// file may write anything).
TEST(RealPrinter, AReadOnlyPrinterFileGivesTheMessage) {
  kit::ScratchDir dir;
  write_one_member();
  kit::write_bytes("PRINTER.TXT", "OLD\r\n");
  chmod("PRINTER.TXT", 0444);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0) {
      chmod(".", 0777);
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    }
    RealPrinterRig rig;
    try {
      programs::rpt01(rig.con);
    } catch (const platform::KeysExhausted&) {
    }
    _exit(rig.screen.row(24).substr(0, 40) == framework::PRINTER_ERROR ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.read("PRINTER.TXT"), "OLD\r\n");
}

}  // namespace

namespace {

// The lines of PRINTER.LOG read back; a line that does not read fails the test.
std::vector<platform::LoggedRun> logged(const kit::ScratchDir& dir) {
  std::vector<platform::LoggedRun> runs;
  if (!dir.exists("PRINTER.LOG")) return runs;
  const std::string log = dir.read("PRINTER.LOG");
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find('\n', at);
    EXPECT_NE(end, std::string::npos) << "a line without its end";
    if (end == std::string::npos) break;
    EXPECT_TRUE(platform::parse_run_line(log.substr(at, end - at), runs.emplace_back()))
        << log.substr(at, end - at);
    at = end + 1;
  }
  return runs;
}

platform::RunNote note(const char* program, platform::RunFor what = {}) {
  return {program, "03-15-85", std::move(what)};
}

// A line of the log is of the run whose bytes stand where it says.
void expect_at(const kit::ScratchDir& dir, const platform::LoggedRun& run, std::size_t at,
               const platform::RunNote& noted) {
  const std::string printed = file(dir);
  EXPECT_EQ(run.at, at) << noted.program;
  EXPECT_EQ(run.checked, std::min(platform::RUN_CHECKED, printed.size() - at)) << noted.program;
  EXPECT_EQ(run.check, platform::run_check(std::string_view(printed).substr(at, run.checked)))
      << noted.program;
  EXPECT_EQ(run.note, noted);
  EXPECT_EQ(run.printed.size(), 19u) << run.printed;  // 2026-12-25 08:14:03
}

}  // namespace

// Each run is noted once its first bytes are in PRINTER.TXT, at the offset they
// stand at in the file (after what was printed before this program): at a wait,
// at a full buffer, with an item larger than the buffer; a run that printed
// nothing is not noted, and bytes a failed write dropped are not the run's.
TEST(RealPrinter, EachRunIsNotedOnceItsFirstBytesAreInTheFile) {
  kit::ScratchDir dir;
  kit::write_bytes("PRINTER.TXT", "EARLIER\r\n\f\r\n");
  const std::size_t earlier = 12;
  const std::string line = std::string(78, 'X') + "\r\n";
  const std::size_t fit = platform::FilePrinter::BUFFER_SIZE / line.size();
  const platform::RunNote a =
      note("RPT19", {.month = "03", .member_id = "107", .member_name = "SMITH, JOHN"});
  const platform::RunNote c = note("RPT09", {.from = "03-15-85", .to = "06-15-85"});
  const platform::RunNote d = note("RPT12", {.all_members = true});
  {
    RealPrinterRig rig;
    rig.keys.type("xxx");
    Printout out(rig.con);
    rig.printer.begin_run(a);
    out.text("A").end_line();
    EXPECT_FALSE(dir.exists("PRINTER.LOG"));  // held, as its bytes are
    framework::wait_key(rig.con);
    ASSERT_EQ(logged(dir).size(), 1u);
    expect_at(dir, logged(dir)[0], earlier, a);

    rig.printer.begin_run(note("RPT01"));  // prints nothing
    rig.printer.begin_run(c);
    for (std::size_t i = 0; i < fit + 1; ++i) out.text(std::string(78, 'X')).end_line();
    ASSERT_EQ(logged(dir).size(), 2u);  // the full buffer went out, the note with it
    expect_at(dir, logged(dir)[1], earlier + 3, c);
    framework::wait_key(rig.con);

    rig.printer.begin_run(d);
    out.text(std::string(platform::FilePrinter::BUFFER_SIZE + 10, 'W'));
    framework::wait_key(rig.con);
    ASSERT_EQ(logged(dir).size(), 3u);
    expect_at(dir, logged(dir)[2], earlier + 3 + (fit + 1) * line.size(), d);
    rig.printer.begin_run(note("RPT02"));  // prints nothing before the program ends
  }
  EXPECT_EQ(logged(dir).size(), 3u);

  // The first write of the run fails: what it held is dropped, and the run
  // begins with the next byte that reaches the file.
  static int calls = 0;
  calls = 0;
  platform::FilePrinter failing([](int fd, const void* bytes, std::size_t size) -> ssize_t {
    if (++calls == 1) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, bytes, size);
  });
  const std::size_t before = file(dir).size();
  ASSERT_TRUE(failing.write("LOST BEFORE THE RUN\r\n"));
  failing.begin_run(note("RPT07"));
  ASSERT_TRUE(failing.write("LOST\r\n"));
  EXPECT_FALSE(failing.flush());
  ASSERT_TRUE(failing.write("KEPT\r\n"));
  EXPECT_TRUE(failing.flush());
  ASSERT_EQ(logged(dir).size(), 4u);
  expect_at(dir, logged(dir)[3], before, note("RPT07"));
  EXPECT_EQ(file(dir).substr(before), "KEPT\r\n");
}

// A program ended by a signal as soon as its run has printed: the bytes and the
// run's line are there.
TEST(RealPrinter, ASignalWritesOutTheRunsLineWithItsBytes) {
  kit::ScratchDir dir;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    platform::catch_ending_signals();
    RealPrinterRig rig;
    Printout out(rig.con);
    rig.printer.begin_run(note("RPT01"));
    out.at(5, "LINE").end_line();
    raise(SIGTERM);
    _exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(file(dir), "    LINE\r\n");
  ASSERT_EQ(logged(dir).size(), 1u);
  expect_at(dir, logged(dir)[0], 0, note("RPT01"));
}

// PRINTER.LOG as something that must not be written: it is left as it is, never
// written through, and the report prints as ever, without a message.
TEST(RealPrinter, ALogThatMustNotBeWrittenIsLeftAlone) {
  struct Case {
    const char* what;
    void (*make)();
  } cases[] = {
      {"a directory", [] { mkdir("PRINTER.LOG", 0755); }},
      {"a link to a department file", [] { symlink("DATA01.DAT", "PRINTER.LOG"); }},
      {"a link to nowhere", [] { symlink("elsewhere", "PRINTER.LOG"); }},
      {"a second name of a department file", [] { link("DATA01.DAT", "PRINTER.LOG"); }},
      {"a pipe with no reader", [] { mkfifo("PRINTER.LOG", 0644); }},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    write_one_member();
    const std::string before = dir.read("DATA01.DAT");
    c.make();
    RealPrinterRig rig;
    rig.con.program = "RPT01";
    EXPECT_THROW(programs::rpt01(rig.con), platform::KeysExhausted) << c.what;
    EXPECT_EQ(rig.screen.text_at(12, 31, 28), "PRINT ANOTHER REPORT (Y/N) _") << c.what;
    EXPECT_EQ(rig.screen.row(24).find("ERROR"), std::string::npos) << c.what;
    EXPECT_NE(file(dir).find("   1 - TOTAL"), std::string::npos) << c.what;
    EXPECT_EQ(dir.read("DATA01.DAT"), before) << c.what;
    EXPECT_FALSE(std::filesystem::exists("elsewhere")) << c.what;
  }
}

// A line of the log reads back as it was written: what a run was for, its
// values without control bytes and blanks at their ends; a line without where
// its run begins, or with a number that is none, is no line of a run, and a
// field of a later version is passed over.
TEST(RunLog, ALineReadsBackAsItWasWritten) {
  const platform::RunNote noted{
      "RPT20",
      "03-15-85",
      {.month = "03", .member_id = "107", .member_name = "M\x9aLLER,\tANN\r\n  "}};
  char start[platform::RUN_LINE_START];
  const std::size_t length =
      platform::format_run_start(start, 18446744073709551615u, 32, 0xdeadbeef);
  std::string line = std::string(start, length) + platform::run_line_fields(noted, 0);
  ASSERT_EQ(line.back(), '\n');
  line.pop_back();
  EXPECT_EQ(line.find('\n'), std::string::npos);
  platform::LoggedRun run;
  ASSERT_TRUE(platform::parse_run_line(line, run)) << line;
  EXPECT_EQ(run.at, 18446744073709551615u);
  EXPECT_EQ(run.checked, 32u);
  EXPECT_EQ(run.check, 0xdeadbeefu);
  platform::RunNote cleaned = noted;
  cleaned.what.member_name = "M\x9aLLER, ANN";
  EXPECT_EQ(run.note, cleaned);

  const struct {
    const char* line;
    bool read;
  } lines[] = {
      {"at=5\tcheck=3:00ff\tprogram=RPT01\tcolour=red", true},
      {"check=3:00ff\tprogram=RPT01", false},
      {"at=5\tprogram=RPT01", false},
      {"at=5\tcheck=3:00ff", false},
      {"at=-5\tcheck=3:00ff\tprogram=RPT01", false},
      {"at=5x\tcheck=3:00ff\tprogram=RPT01", false},
      {"at=5\tcheck=33:00ff\tprogram=RPT01", false},
      {"at=5\tcheck=3\tprogram=RPT01", false},
      {"at=5\tcheck=3:00ff\tprogram RPT01", false},
      {"", false},
  };
  for (const auto& [text, read] : lines)
    EXPECT_EQ(platform::parse_run_line(text, run), read) << text;
}
