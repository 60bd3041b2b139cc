// The report menu, run in-process: its screen, its key rules and the hand-off file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "harness.h"
#include "leftovers.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

// Bytes of HDRREC.DAT after the date keys 031585: month, day and year as quoted two-digit fields,
// ended by CR LF.
const std::string HANDOFF_031585 = "\"03\",\"15\",\"85\"\r\n";

// Members are built in this order, so dir exists before rig and is removed after it.
struct Menu : ::testing::Test {
  kit::ScratchDir dir;
  Rig rig;
  // Types the keys and runs the menu until it starts another program, whose name comes back. If
  // the menu asks for a key when none is left, KeysExhausted is thrown instead; the tests expect
  // that throw to stop on a screen, which stays in rig to be examined.
  std::string run(std::string_view keys) {
    rig.type(keys);
    return rig.run(programs::hrmenu);
  }
};

TEST_F(Menu, PaintsFormM) {
  EXPECT_THROW(run(""), platform::KeysExhausted);
  const std::string screen = rig.screen.dump();
  auto row = [&](int r) { return rig.screen.row(r); };
  // The pieces add up to the full row of 80: 7 + 17 + 31 + 7 + 9 + 9.
  EXPECT_EQ(row(1), " FORM-M" + std::string(17, ' ') + "T R A I N I N G   R E P O R T S" +
                        std::string(7, ' ') + "F1 = MENU" + std::string(9, ' '));
  EXPECT_EQ(rig.screen.text_at(2, 63, 17), "F2 = ADVANCE FORM");
  EXPECT_EQ(rig.screen.text_at(3, 25, 54),
            "ENTER REPORT NO __  DATE __/__/__          ON PRINTER ");
  EXPECT_EQ(rig.screen.text_at(5, 1, 80), "1. NAME AND ADDRESS LISTING" + std::string(13, ' ') +
                                              "10. CHECK LIST - EMS EXPIRATION DATES   ");
  EXPECT_EQ(rig.screen.text_at(13, 1, 43), "9. CHECK LIST - EXPIRATION DATES        18.");
  EXPECT_EQ(rig.screen.text_at(15, 15, 34), "19. MONTHLY ACTIVITY BY INDIVIDUAL");
  EXPECT_EQ(rig.screen.text_at(22, 15, 50), "26. ANNUAL ACTIVITY BY LEVEL AND CATEGORY W/ RATES");
  EXPECT_EQ(row(23), std::string(80, ' '));
  // The cursor waits on the first place of the report number.
  EXPECT_EQ(rig.screen.cursor_row(), 3);
  // "ENTER REPORT NO " takes 16 characters from column 25, so the first underscore stands in
  // column 41.
  EXPECT_EQ(rig.screen.cursor_column(), 41);
  EXPECT_TRUE(rig.screen.cursor_visible());
}

TEST_F(Menu, HandsTheDateToTheChosenReport) {
  struct Case {
    const char* keys;
    const char* program;
    const char* handoff;
  };
  const Case cases[] = {
      {"{ENTER}031585Y", "RPT01", "\"03\",\"15\",\"85\"\r\n"},  // Enter selects report 1
      {"19031585Y", "RPT19", "\"03\",\"15\",\"85\"\r\n"},
      {"1{ENTER}3{ENTER}5{ENTER}85Y", "RPT01", "\"03\",\"05\",\"85\"\r\n"},
      {"26123100Y", "RPT26", "\"12\",\"31\",\"00\"\r\n"},
      // Month 0 at start does not pass Enter; the field starts again.
      {"5{ENTER}{ENTER}{ENTER}031585Y", "RPT05", "\"03\",\"15\",\"85\"\r\n"},
      // 13 is no month; typing 1 and 3 fills the field and it starts again.
      {"2{ENTER}13031585Y", "RPT02", "\"03\",\"15\",\"85\"\r\n"},
      {"24031585yXY", "RPT24", "\"03\",\"15\",\"85\"\r\n"},  // "y" is asked again
      // Backspace in the year goes back to the day.
      {"1{ENTER}0315{BS}2085Y", "RPT01", "\"03\",\"20\",\"85\"\r\n"},
      // Backspace at the start of the report number: the number is asked again,
      // and once more after it, where Enter is report 1.
      {"{BS}5{ENTER}{ENTER}031585Y", "RPT01", "\"03\",\"15\",\"85\"\r\n"},
      {"{BS}5{ENTER}5{ENTER}031585Y", "RPT05", "\"03\",\"15\",\"85\"\r\n"},
      // F2 in a date field is ignored, the field is asked again.
      {"1{ENTER}{F2}03{F5}15{CTRL-W}85Y", "RPT01", "\"03\",\"15\",\"85\"\r\n"},
  };
  for (const Case& c : cases) {
    Rig fresh;
    fresh.type(c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(fresh.run(programs::hrmenu), c.program);
    EXPECT_EQ(dir.read("HDRREC.DAT"), c.handoff);
    EXPECT_EQ(fresh.printer.bytes(), "");
  }
}

TEST_F(Menu, AcceptedDatePartsShowTwoDigits) {
  EXPECT_THROW(run("1{ENTER}3{ENTER}5{ENTER}"), platform::KeysExhausted);
  // Seventeen columns from the report number on: the number is padded with a blank, month and day
  // with a nought, and the year is still open.
  EXPECT_EQ(rig.screen.text_at(3, 41, 17), " 1  DATE 03/05/__");
}

TEST_F(Menu, NoRepaintsAndKeepsTheDate) {
  EXPECT_THROW(run("1{ENTER}031585N"), platform::KeysExhausted);
  EXPECT_EQ(rig.screen.text_at(3, 41, 17), "__  DATE __/__/__");  // painted anew
  EXPECT_EQ(rig.screen.text_at(4, 31, 20), std::string(20, ' '));
  Rig again;
  // After N the first Enter gives report 1 and the next three accept 03, 15 and 85 from the first
  // pass, although the new form shows underscores.
  again.type("1{ENTER}031585N{ENTER}{ENTER}{ENTER}{ENTER}Y");
  EXPECT_EQ(again.run(programs::hrmenu), "RPT01");
  EXPECT_EQ(dir.read("HDRREC.DAT"), HANDOFF_031585);
}

TEST_F(Menu, F1StartsMainselFromEveryField) {
  for (const char* keys :
       {"{F1}", "1{F1}", "1{ENTER}{F1}", "1{ENTER}03{F1}", "1{ENTER}0315{F1}", "\x01"}) {
    Rig fresh;
    fresh.type(keys);
    EXPECT_EQ(fresh.run(programs::hrmenu), "MAINSEL") << keys;
    // The loop shares dir, so a file written for an earlier key string would be noticed here too.
    EXPECT_FALSE(dir.exists("HDRREC.DAT"));
  }
}

TEST_F(Menu, F2AdvancesThePaperFromTheReportNumber) {
  EXPECT_THROW(run("{F2}{F2}"), platform::KeysExhausted);
  // One F2 sends a form feed and a line end, so two of them make six bytes.
  EXPECT_EQ(rig.printer.bytes(), "\f\r\n\f\r\n");
  EXPECT_EQ(rig.screen.clears(), 3);  // painted again after each
}

TEST_F(Menu, APrinterThatFailsOnF2IsShownOnTheNewPass) {
  rig.printer.fail = true;
  EXPECT_THROW(run("{F2}"), platform::KeysExhausted);
  // The message has to outlive the repainting: row 24 holds it while FORM-M is back in row 1.
  EXPECT_EQ(rig.screen.text_at(24, 1, 40), "PRINTER ERROR - CANNOT WRITE PRINTER.TXT");
  EXPECT_EQ(rig.screen.text_at(1, 2, 6), "FORM-M");
  rig.printer.fail = false;
  EXPECT_THROW(run("{F2}"), platform::KeysExhausted);  // a write that works again: no message
  EXPECT_EQ(rig.screen.row(24), std::string(80, ' '));
}

TEST_F(Menu, BackspaceInTheReportNumberStaysThere) {
  EXPECT_THROW(run("{BS}{BS}"), platform::KeysExhausted);
  EXPECT_EQ(rig.screen.cursor_column(), 41);
  // The same rig runs the menu a second time, from its start, with these new keys.
  rig.type("7{ENTER}031585Y");
  EXPECT_EQ(rig.run(programs::hrmenu), "RPT07");
}

TEST_F(Menu, ReportsWithoutAProgramAreRefused) {
  for (const char* keys : {"16031585Y", "17031585Y", "18031585Y"}) {
    Rig fresh;
    fresh.type(keys);
    // The refusal comes after Y, when the date has already been written, and the menu then asks
    // for a key again.
    EXPECT_THROW(fresh.run(programs::hrmenu), platform::KeysExhausted);
    EXPECT_EQ(fresh.screen.text_at(24, 1, 17), "INVALID SELECTION") << keys;
    EXPECT_EQ(fresh.screen.text_at(1, 2, 6), "FORM-M");
    EXPECT_EQ(dir.read("HDRREC.DAT"), HANDOFF_031585);  // written, and left for the next "Y"
    EXPECT_TRUE(fresh.starter.started.empty());
  }
}

TEST_F(Menu, AMissingProgramIsShownAndTheMenuGoesOn) {
  rig.starter.missing = {"RPT12"};
  EXPECT_THROW(run("12031585Y"), platform::KeysExhausted);
  EXPECT_EQ(rig.screen.text_at(24, 1, 23), "PROGRAM RPT12 NOT FOUND");
  EXPECT_EQ(rig.screen.text_at(1, 2, 6), "FORM-M");
  rig.type("{F1}");
  EXPECT_EQ(rig.run(programs::hrmenu), "MAINSEL");
}

TEST_F(Menu, AHandOffFileThatCannotBeWrittenIsShown) {
  std::filesystem::create_directory("HDRREC.DAT");  // cannot be opened as a file
  EXPECT_THROW(run("1{ENTER}031585Y"), platform::KeysExhausted);
  EXPECT_EQ(rig.screen.text_at(24, 1, 23), "CANNOT WRITE HDRREC.DAT");
  // A report takes its date from the hand-off file, so none may be started when that file could
  // not be written.
  EXPECT_TRUE(rig.starter.started.empty());
}

TEST_F(Menu, TheHandOffFileReplacesWhatStandsUnderItsName) {
  namespace fs = std::filesystem;
  const std::string data01(510, 'D');
  struct Case {
    const char* what;
    void (*make)();
  };
  const Case cases[] = {
      {"a link", [] { fs::create_symlink("DATA01.DAT", "HDRREC.DAT"); }},
      {"a hard link", [] { fs::create_hard_link("DATA01.DAT", "HDRREC.DAT"); }},
      {"a link to nowhere", [] { fs::create_symlink("GONE/HDRREC.DAT", "HDRREC.DAT"); }},
      {"a named pipe", [] { ASSERT_EQ(mkfifo("HDRREC.DAT", 0644), 0); }},  // never opened
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ScratchDir scratch;
    kit::write_bytes("DATA01.DAT", data01);
    c.make();
    Rig fresh;
    fresh.type("1{ENTER}031585Y");
    EXPECT_EQ(fresh.run(programs::hrmenu), "RPT01");
    EXPECT_EQ(scratch.read("DATA01.DAT"), data01);
    EXPECT_EQ(fs::hard_link_count("DATA01.DAT"), 1u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("HDRREC.DAT")));
    EXPECT_EQ(scratch.read("HDRREC.DAT"), HANDOFF_031585);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(".")) files += entry.exists() ? 1 : 0;
    EXPECT_EQ(files, 2u);  // nothing left beside them
  }
}

// What a menu stopped between writing the hand-off and renaming it left goes with
// the next hand-off, once its writer is gone and it is a day old; the names a
// person might use beside HDRREC.DAT stay, whatever their age.
TEST_F(Menu, OnlyLeftoversOfAGoneHandOffGo) {
  auto table = leftovers::beside("HDRREC.DAT");
  table.push_back({"hdrrec.dat.trainrec-Gone02", leftovers::Kind::FILE, false, 2, false});
  auto live = leftovers::plant(".", table);
  EXPECT_EQ(run("1{ENTER}031585Y"), "RPT01");
  EXPECT_EQ(dir.read("HDRREC.DAT"), HANDOFF_031585);
  leftovers::expect_swept(".", table);
}

}  // namespace
