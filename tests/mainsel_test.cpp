// The stand-in outer menu: 1 starts the report menu, F1 ends the suite.
#include <gtest/gtest.h>

#include "harness.h"
#include "reports/programs.h"

namespace {

// Runs MAINSEL; returns the program started, or "(finished)" when the suite ended.
std::string run_mainsel(Rig& rig) {
  try {
    programs::mainsel(rig.con);
  } catch (const framework::ProgramEnded& end) {
    return end.finished ? "(finished)" : end.next;
  }
  return "(returned)";
}

TEST(Mainsel, OneStartsTheReportMenuAndOtherKeysAreIgnored) {
  Rig rig;
  rig.type("2Y{ENTER}{F2}1");
  EXPECT_EQ(run_mainsel(rig), "HRMENU");
  EXPECT_EQ(rig.keys.left(), 0u);
}

TEST(Mainsel, F1EndsTheSuiteOnAClearedScreen) {
  Rig rig;
  rig.type("X{F1}");
  EXPECT_EQ(run_mainsel(rig), "(finished)");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(rig.screen.row(r), std::string(80, ' ')) << "row " << r;
  EXPECT_FALSE(rig.screen.cursor_visible());
}

TEST(Mainsel, AMissingReportMenuIsShownAndTheMenuStays) {
  Rig rig;
  rig.starter.missing = {"HRMENU"};
  rig.type("1");
  EXPECT_THROW(run_mainsel(rig), platform::KeysExhausted);
  EXPECT_EQ(rig.screen.text_at(24, 1, 25), "PROGRAM HRMENU NOT FOUND ");
  EXPECT_EQ(rig.screen.text_at(5, 25, 19), "1. TRAINING REPORTS");
  EXPECT_TRUE(rig.screen.cursor_visible());
}

}  // namespace
