// The real printer under the framework: what is in PRINTER.TXT at each point of a
// program (items held, then written at a key wait, at a full buffer, at the start
// of another program, an open line at a wait, at the end and at a signal), and a PRINTER.TXT that
// must not be written: the row-24 message, the other file untouched, nothing waiting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "framework/console.h"
#include "framework/printout.h"
#include "members.h"
#include "platform/real.h"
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
