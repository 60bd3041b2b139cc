// RPT01, the name and address listing: the printed bytes of a small department,
// the page break, the repeated run, a damaged index and missing files.
#include <gtest/gtest.h>

#include "harness.h"
#include "members.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

// The record becomes the 03-15-85 of the page heading. A run removes HDRREC.DAT, so a test that
// runs the report again and expects the date has to write it again first.
const std::string HDRREC = "\"03\",\"15\",\"85\"\r\n";

using test_members::member;

// Everything goes to the current directory, so callers create their ScratchDir before calling
// this.
void write_members(const std::vector<kit::Member>& members) {
  kit::Department d;
  d.members = members;
  kit::write_department(".", d);
  kit::write_bytes("HDRREC.DAT", HDRREC);
}

// The top of page n as printed (no form feed).
std::string page_top(int n) {
  // Five lines in all, counting the blank one at the start; the line arithmetic further down
  // relies on that 5. The spaces before the number are fixed, and no test here goes past page 2.
  return "\r\n"
         "                    NAME AND ADDRESS LIST                  03-15-85  PAGE    " +
         std::to_string(n) +
         "\r\n"
         "\r\n"
         "        NAME                  ADDRESS                         TELEPHONE\r\n"
         "\r\n";
}

// IDs, ZIP codes and phone numbers all count up from i, and each member prints as three lines:
// name, city and a blank.
std::vector<kit::Member> numbered_members(int n) {
  std::vector<kit::Member> members;
  for (int i = 1; i <= n; ++i)
    members.push_back(member(i, "MEMBER " + std::to_string(i))
                          .address("STREET", "CITY", 60000 + i)
                          .phone(312, 555, 1000 + i));
  return members;
}

}  // namespace

// Each record covers a case: the member marked "D" is neither printed nor counted, and a zero ZIP,
// area code or whole phone number prints as blanks, while the line number 42 is padded to 0042.
TEST(Rpt01, PrintsEveryListedMember) {
  kit::ScratchDir dir;
  // Record order differs from ID order; the index puts them in ID order.
  write_members({
      member(40, "DAVIS, ANN").address("7 MAIN ST", "OAKTON", 60452).phone(0, 0, 0),
      member(10, "ADAMS, JOHN").address("12 ELM ST", "SPRINGFIELD", 62704).phone(217, 555, 1234),
      member(20, "BROWN, BOB", "D").address("1 GONE RD", "NOWHERE", 11111).phone(312, 555, 9999),
      member(30, "CLARK, MARY").address("400 OAK AVE", "CENTER", 0).phone(0, 555, 42),
  });
  Rig rig;
  rig.type("N");
  EXPECT_EQ(rig.run(programs::rpt01), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(),
            page_top(1) +
                "        ADAMS, JOHN           12 ELM ST                       217-555-1234\r\n"
                "                              SPRINGFIELD        IL  62704\r\n"
                "\r\n"
                "        CLARK, MARY           400 OAK AVE                         555-0042\r\n"
                "                              CENTER             IL       \r\n"
                "\r\n"
                "        DAVIS, ANN            7 MAIN ST                     \r\n"
                "                              OAKTON             IL  60452\r\n"
                "\r\n"
                "\r\n"
                "           3 - TOTAL\r\n"
                "\f\r\n");
  EXPECT_FALSE(dir.exists("HDRREC.DAT"));

  // No keys are scripted, so the first read at the question throws KeysExhausted and leaves the
  // screen as the operator would see it.
  Rig asking;  // the question, on a cleared screen, waits for its answer
  EXPECT_THROW(programs::rpt01(asking.con), platform::KeysExhausted);
  std::string screen = asking.screen.dump();
  EXPECT_EQ(asking.screen.row(12),
            std::string(30, ' ') + "PRINT ANOTHER REPORT (Y/N) _" + std::string(22, ' '));
  // The dump holds 81 characters a row, 80 columns and a newline, so row 12 starts at 11 * 81. The
  // 28-character question fills offsets 30 to 57, and the cursor sits on its underscore, column 58
  // counted from 1.
  EXPECT_EQ(screen.find_first_not_of(" \n"), 11 * 81 + 30);
  EXPECT_EQ(screen.find_last_not_of(" \n"), 11 * 81 + 57);
  EXPECT_EQ(asking.screen.cursor_row(), 12);
  EXPECT_EQ(asking.screen.cursor_column(), 58);
}

TEST(Rpt01, SeventeenMembersFillAPage) {
  struct Case {
    int members;
    std::size_t last_page_members;
  };
  // With 18 members one spills onto page 2. With exactly 17 the page still breaks, so page 2 holds
  // only the heading and the total. With 16 there is no break and the only feed is the final one.
  for (Case c : {Case{18, 1}, Case{17, 0}, Case{16, 16}}) {
    kit::ScratchDir dir;
    write_members(numbered_members(c.members));
    Rig rig;
    rig.type("N");
    rig.run(programs::rpt01);
    std::vector<std::string> lines = rig.printer.lines();
    std::size_t feeds = 0, last_feed = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == "\f") ++feeds, last_feed = i;
    EXPECT_EQ(feeds, c.members > 16 ? 2u : 1u) << c.members;
    if (c.members > 16) {
      EXPECT_EQ(last_feed == lines.size() - 1, true);
      // The first page: 5 heading lines and 17 members of 3 lines, then the feed.
      EXPECT_EQ(lines[5 + 17 * 3], "\f") << c.members;
      // The feed is followed by the blank line that opens page 2, so its heading is two lines
      // after the feed; PAGE starts at offset 69.
      EXPECT_EQ(lines[5 + 17 * 3 + 2].substr(69), "PAGE    2");
      // The last page: heading, its members, the total line and the final feed.
      EXPECT_EQ(lines.size(), 5 + 17 * 3 + 1 + 5 + 3 * c.last_page_members + 2 + 1);
    }
    // The total is right-aligned: ten spaces before a two-digit count, eleven before a single
    // digit.
    EXPECT_EQ(lines[lines.size() - 2], "          " + std::to_string(c.members) + " - TOTAL");
  }
}

TEST(Rpt01, EmptyIndexPrintsHeadingAndTotal) {
  kit::ScratchDir dir;
  write_members({});
  Rig rig;
  rig.type("N");
  EXPECT_EQ(rig.run(programs::rpt01), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(), page_top(1) + "\r\n           0 - TOTAL\r\n\f\r\n");
}

TEST(Rpt01, RepeatStartsWithAFormFeedAndPageOne) {
  kit::ScratchDir dir;
  write_members(numbered_members(2));
  Rig once;
  once.type("N");
  once.run(programs::rpt01);
  // Drops the closing form feed and line end, three bytes, leaving one bare listing to compare
  // with.
  std::string run = once.printer.bytes().substr(0, once.printer.bytes().size() - 3);

  kit::write_bytes("HDRREC.DAT", HDRREC);
  Rig rig;
  // The "x" prints nothing, "Y" prints the listing again with the same date and a fresh count, and
  // "N" leaves; no key remains.
  rig.type("xYN");  // anything but Y or N is asked again
  EXPECT_EQ(rig.run(programs::rpt01), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(), run + "\f\r\n" + run + "\f\r\n");
  EXPECT_EQ(rig.keys.left(), 0u);
}

TEST(Rpt01, DamagedIndexEndsTheListingAtTheEntry) {
  kit::ScratchDir dir;
  write_members(numbered_members(3));
  // The third entry points to record 9, but only three records exist. The listing stops there with
  // a total of 2, and the valid fourth entry is not reached.
  kit::write_file("DATA01.IDX", {kit::index_record(1, 1), kit::index_record(2, 2),
                                 kit::index_record(3, 9), kit::index_record(4, 3)});
  Rig rig;
  rig.type("N");
  EXPECT_EQ(rig.run(programs::rpt01), "HRMENU");
  std::vector<std::string> lines = rig.printer.lines();
  EXPECT_EQ(lines.size(), 5u + 2 * 3 + 2 + 1);
  EXPECT_EQ(lines[lines.size() - 2], "           2 - TOTAL");
}

// The report still runs; the date shrinks to "--" padded to the same width, so PAGE keeps its
// column.
TEST(Rpt01, WithoutTheHandOffFileThereIsNoDate) {
  kit::ScratchDir dir;
  write_members({});
  std::filesystem::remove("HDRREC.DAT");
  Rig rig;
  rig.type("N");
  rig.run(programs::rpt01);
  EXPECT_EQ(rig.printer.lines()[1],
            "                    NAME AND ADDRESS LIST                  --        PAGE    1");
}

TEST(Rpt01, MissingFileLeavesForTheMenu) {
  for (const char* missing : {"DATA01.DAT", "DATA01.IDX"}) {
    kit::ScratchDir dir;
    write_members(numbered_members(1));
    std::filesystem::remove(missing);
    {
      Rig rig;  // the message stands until a key is pressed
      EXPECT_THROW(programs::rpt01(rig.con), platform::KeysExhausted);
      EXPECT_EQ(rig.screen.row(24).substr(0, 56),
                std::string("FILE ") + missing + " IS MISSING OR UNREADABLE - PRESS ANY KEY");
    }
    // A fresh rig repeats the run with one key to dismiss the message. The report then goes
    // straight to the menu, printing nothing, and must not create the missing file.
    Rig rig;
    rig.type(" ");
    EXPECT_EQ(rig.run(programs::rpt01), "HRMENU");
    EXPECT_EQ(rig.starter.started, std::vector<std::string>{"HRMENU"});
    EXPECT_EQ(rig.printer.bytes(), "");
    EXPECT_FALSE(dir.exists(missing));
  }
}

TEST(Rpt01, APrinterThatFailsIsShownAtTheQuestion) {
  kit::ScratchDir dir;
  write_members(numbered_members(2));
  Rig rig;
  // Failed writes don't end the run: it still reaches the closing question, with the error on row
  // 24 at the same time.
  rig.printer.fail = true;
  EXPECT_THROW(programs::rpt01(rig.con), platform::KeysExhausted);
  EXPECT_EQ(rig.screen.text_at(12, 31, 28), "PRINT ANOTHER REPORT (Y/N) _");
  EXPECT_EQ(rig.screen.text_at(24, 1, 40), "PRINTER ERROR - CANNOT WRITE PRINTER.TXT");
}
