// The framework: number texts, edit masks and tab stops, and the entry routines
// with their key rules.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "framework/forms.h"
#include "framework/printout.h"
#include "harness.h"
#include "platform/programs.h"

using framework::edit_mask;

TEST(NumberText, TrimAndZeroPad) {
  struct Case {
    float value;
    int width;
    const char* trimmed;
    const char* padded;
  };
  const Case cases[] = {
      {7, 2, "7", "07"},
      {0, 5, "0", "00000"},
      {123, 2, "123", "23"},
      {1234, 4, "1234", "1234"},
      {12345, 5, "12345", "12345"},
      {12345, 3, "12345", "345"},
      {-7, 2, "7", "07"},
      {5, 2, "5", "05"},
      {0, 3, "0", "000"},
      {1.5f, 4, "1.5", "01.5"},
      {1e10f, 3, "1e+10", "+10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(framework::trim_number(c.value), c.trimmed) << c.value;
    EXPECT_EQ(framework::zero_pad(c.value, c.width), c.padded) << c.value << "," << c.width;
    std::string into(static_cast<std::size_t>(c.width), '?');
    framework::zero_pad_into(c.value, into);
    EXPECT_EQ(into, c.padded) << c.value << "," << c.width;
  }
}

TEST(EditMask, LaysOutNumbers) {
  struct Case {
    float value;
    const char* mask;
    const char* text;
  };
  const Case cases[] = {
      {7, "####", "   7"},
      {1234, "####", "1234"},
      {0, "####", "   0"},
      {12345.67f, "##,###.#", "12,345.7"},
      {123.4f, "##,###.#", "   123.4"},
      {2797.2f, "##,###.#", " 2,797.2"},
      {99.9f, "####.#", "  99.9"},
      {1198.8f, "####.#", "1198.8"},
      {0, "####.#", "   0.0"},
      {0.5f, "##.####", " 0.5000"},
      {25.63f, "#####.##", "   25.63"},
      {307.56f, "#,###.##", "  307.56"},
      {1234.5f, "#,###.##", "1,234.50"},
      {1234567.5f, "###,###.##", "**********"},  // too large: the width is kept
      {123456.78f, "###,###.##", "123,456.78"},
      {-5, "##", "-5"},
      {-12.5f, "####.#", " -12.5"},
      {-123, "###", "***"},
      {2.35f, "##.#", " 2.4"},  // ties go away from zero on the decimal form
      {2.25f, "##.#", " 2.3"},
      {-2.25f, "##.#", "-2.3"},
      {9.96f, "##.#", "10.0"},  // rounding carries into a new digit
      {99.96f, "##.#", "****"},
      {0.04f, "#.#", "0.0"},
      {-0.04f, "#.#", "0.0"},  // nothing left to be negative
      {-0.5f, "#.#", "-.5"},   // below 1: the 0 only where a place is free
      {-0.006f, "#.##", "-.01"},
      {0.5f, ".##", ".50"},
      {-0.5f, ".##", "***"},
      {3, "##", " 3"},
      {HUGE_VALF, "####.#", "******"},  // no number: fits no mask
      {-HUGE_VALF, "##", "**"},
      {NAN, "###", "***"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(edit_mask(c.value, c.mask), c.text) << c.value << " " << c.mask;
  EXPECT_EQ(framework::digit_mask(3), "###");
}

// The short way for values of up to two places lays out exactly what the way
// through the shortest decimal text does: every tenth and hundredth up to the
// largest the masks hold, with both signs, sums that are not exact decimals, and
// values around the edges of each mask.
TEST(EditMask, TheShortWayLaysOutWhatTheDecimalTextDoes) {
  const std::string_view masks[] = {"####",
                                    "####.#",
                                    "##,###.#",
                                    "#####.##",
                                    "#,###.##",
                                    "###,###.##",
                                    "##",
                                    ".##",
                                    "#.#",
                                    "#,###",
                                    "############.######",
                                    "#####.###",
                                    "#.########"};
  auto check = [&](float v) {
    for (std::string_view mask : masks)
      ASSERT_EQ(edit_mask(v, mask), framework::edit_mask_shortest(v, mask)) << v << " " << mask;
  };
  for (int k = -20000; k <= 1000000; k += (k < 20000 ? 1 : 37)) {
    check(static_cast<float>(k) / 10.0f);
    check(static_cast<float>(k) / 100.0f);
  }
  float sum = 0;
  for (int i = 0; i < 3000; ++i) check(sum += 0.1f);  // drifts away from exact tenths
  for (float v :
       {0.0f,       -0.0f,       0.5f,   -0.5f,      0.05f,     -0.05f,    0.005f, 0.995f, 9999.95f,
        99999.9f,   100000.0f,   1e7f,   -1e7f,      1e20f,     3.14159f,  2.35f,  2.45f,  1.005f,
        1234.5678f, -1234.5678f, 0.001f, 0.0049999f, 123456.7f, 99999.99f, 1e-10f, 5e-5f})
    check(v);
}

TEST(Printout, DatesCutIntoPairs) {
  EXPECT_EQ(framework::date_text("031585"), "03-15-85");
  EXPECT_EQ(framework::date_text("031585", '/'), "03/15/85");
  EXPECT_EQ(framework::date_text("      "), "  -  -  ");
  EXPECT_EQ(framework::date_text("0315"), "03-15-  ");
}

TEST(Printout, TabStopsItemsAndFormFeeds) {
  Rig rig;
  framework::Printout out(rig.con);
  out.at(9, "NAME").at(31, "ADDRESS").end_line();
  out.at(61, "X").at(31, "NEXT").end_line();  // a tab stop already passed ends the line
  out.at(5, 7.0f, "####").text("-").empty_lines(1);
  out.text("OPEN").form_feed();  // a form feed continues an open line
  EXPECT_EQ(rig.printer.bytes(), std::string(8, ' ') + "NAME" + std::string(18, ' ') +
                                     "ADDRESS\r\n" + std::string(60, ' ') + "X\r\n" +
                                     std::string(30, ' ') + "NEXT\r\n" + "       7-\r\n" +
                                     "OPEN\f\r\n");
}

// Items longer than a line keep their order, end to end, and a form feed of
// another printout of the console comes after the open line.
TEST(Printout, LongLinesAndStraightBytesKeepTheirOrder) {
  Rig rig;
  framework::Printout out(rig.con);
  const std::array<float, 50> values{1, 0, 2};  // a row of 309 columns
  std::string row = "HEAD" + std::string(6, ' ') + "  1.0   0.0   2.0";
  for (int i = 3; i < 50; ++i) row += "   0.0";
  out.text("HEAD").numbers_at(11, 6, values, "###.#").end_line();
  out.at(3, std::string(300, 'T')).at(400, "U");
  framework::Printout(rig.con).form_feed();
  EXPECT_EQ(rig.printer.bytes(),
            row + "\r\n" + "  " + std::string(300, 'T') + std::string(97, ' ') + "U\f\r\n");
}

// A row of numbers by one mask prints as the numbers put one by one: the zeros
// among them (whose layout the row makes once) as well as the others.
TEST(Printout, ARowOfNumbersPrintsAsTheNumbersOneByOne) {
  const std::array<float, 6> values{0.0f, 12.5f, -0.0f, -3.0f, 0.0f, 0.004f};
  for (std::string_view mask : {"####.#", ".##", "#", "##,###.##", "###"}) {
    Rig row, one_by_one;
    framework::Printout(row.con).numbers_at(3, 10, values, mask).end_line();
    framework::Printout out(one_by_one.con);
    for (std::size_t i = 0; i < values.size(); ++i)
      out.at(3 + 10 * static_cast<int>(i), values[i], mask);
    out.end_line();
    ASSERT_FALSE(row.printer.bytes().empty());
    EXPECT_EQ(row.printer.bytes(), one_by_one.printer.bytes()) << mask;
  }
}

TEST(Printout, FailedWriteIsShownOnRow24) {
  Rig rig;
  rig.printer.fail = true;
  framework::Printout out(rig.con);
  out.text("X").end_line();
  EXPECT_TRUE(rig.con.printer_failed);
  EXPECT_EQ(rig.screen.text_at(24, 1, 40), "PRINTER ERROR - CANNOT WRITE PRINTER.TXT");
}

// One call of enter_number on a field at row 3, column 41.
struct NumberCase {
  const char* keys;
  int length;
  float low, high, current;
  int16_t field_no_before;
  float result;
  int16_t exit_code;
  int16_t field_no_after;
  const char* shown;  // the field's text after the entry
};

TEST(EnterNumber, KeyRules) {
  const NumberCase cases[] = {
      {"15"
       "03",
       2, 1, 12, 1, 2, 3, 0, 2, " 3"},  // 15 is above the limit: starts again
      {"7{ENTER}", 2, 1, 12, 1, 2, 7, 0, 2, " 7"},
      {"{ENTER}", 2, 1, 12, 5, 2, 5, 0, 2, " 5"},          // Enter keeps the current value
      {"{ENTER}4{ENTER}", 2, 1, 12, 0, 2, 4, 0, 2, " 4"},  // 0 below the low limit: again
      {"5-", 2, 1, 12, 1, 2, -5, -1, 2, "-5"},
      {"-", 2, 1, 12, 3, 2, -3, -1, 2, "-3"},        // "-" alone negates the current value
      {"A7{ENTER}", 2, 1, 12, 1, 2, 7, 0, 2, " 7"},  // a letter is typed over
      {"{UP}8{ENTER}", 2, 1, 12, 1, 2, 8, 0, 2, " 8"},
      {"1{F1}", 2, 1, 12, 4, 2, 4, 11, 2, "1 "},  // F1 returns the current value
      {"{F2}", 2, 1, 12, 4, 2, 4, 12, 2, "  "},
      {"{CTRL-W}", 2, 1, 12, 4, 2, 4, 21, 2, "  "},
      {"\x01", 2, 1, 12, 4, 2, 4, 11, 2, "  "},         // Ctrl+A acts as F1
      {"{BS}", 2, 1, 12, 4, 3, 4, 8, 1, " 4"},          // back from field 3 to field 2
      {"{BS}", 2, 1, 12, 4, 1, 4, 8, 0, " 4"},          // back from field 1: field 1 again
      {"{BS}6{ENTER}", 2, 1, 12, 0, 3, 6, 0, 3, " 6"},  // current outside limits: again
      {"12{BS}{BS}{ENTER}", 4, 1, 9999, 9, 2, 9, 0, 2, "   9"},
      {"12{BS}3{ENTER}", 3, 1, 999, 1, 2, 13, 0, 2, " 13"},
      {"12{BS}{F1}", 4, 1, 9999, 9, 2, 9, 11, 2, "12  "},  // the digit taken back stays shown
      {"99999", 5, 1, 99999, 1, 2, 99999, 0, 2, "99999"},
      {"7{ENTER}", 12, 1, 99999, 1, 2, 7, 0, 2, "           7"},  // twelve places at most
  };
  for (const NumberCase& c : cases) {
    Rig rig;
    rig.type(c.keys);
    rig.con.field_no = c.field_no_before;
    float current = c.current;
    float result = framework::enter_number(rig.con, 3, 41, c.length, c.low, c.high, current);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(rig.con.exit_code, c.exit_code);
    EXPECT_EQ(rig.con.field_no, c.field_no_after);
    EXPECT_EQ(rig.screen.text_at(3, 41, c.length), c.shown);
    EXPECT_EQ(rig.keys.left(), 0u);
    bool accepted = c.exit_code == 0 || c.exit_code == -1 || c.exit_code == 8;
    EXPECT_EQ(current, accepted ? c.result : c.current);
  }
}

TEST(EnterText, KeyRules) {
  struct Case {
    const char* keys;
    int length;
    const char* current;
    const char* result;
    int16_t exit_code;
    int length_after;
    const char* current_after;
    const char* shown;
  };
  const Case cases[] = {
      {"AB{ENTER}", 5, "VWXYZ", "AB", 0, 2, "AB", "AB   "},  // the rest of the field blanked
      {"ABCDE", 5, "", "ABCDE", 0, 5, "ABCDE", "ABCDE"},
      {"{ENTER}", 5, "KEEP", "KEEP", 0, 5, "KEEP", "KEEP "},
      {"y", 1, "", "y", 0, 1, "y", "y"},  // small letters kept
      {"{F1}", 3, "OLD", "OLD", 11, 3, "OLD", "   "},
      {"A{BS}B{ENTER}", 3, "", "B", 0, 1, "B", "B  "},
      {"{BS}", 3, "OLD", "OLD", 8, 3, "OLD", "OLD"},
      {"{|A{ENTER}", 3, "", "A", 0, 1, "A", "A  "},  // "{" and above not taken
  };
  for (const Case& c : cases) {
    Rig rig;
    std::string keys = c.keys;
    if (keys.rfind("{|", 0) == 0) {  // a literal "{" key
      rig.keys.key("{");
      rig.type(keys.substr(2));
    } else {
      rig.type(keys);
    }
    rig.con.field_no = 2;
    int length = c.length;
    std::string current = c.current;
    std::string result = framework::enter_text(rig.con, 9, 56, length, current);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(rig.con.exit_code, c.exit_code);
    EXPECT_EQ(length, c.length_after);
    EXPECT_EQ(current, c.current_after);
    EXPECT_EQ(rig.screen.text_at(9, 56, c.length), c.shown);
    EXPECT_EQ(rig.con.field_no, c.exit_code == 8 ? 0 : 2);
  }
}

TEST(AskYesNo, AsksUntilCapitalYOrN) {
  Rig rig;
  rig.type("y{ENTER}{F1}{BS}N");
  EXPECT_EQ(framework::ask_yes_no(rig.con, 12, 31, "PRINT ANOTHER REPORT (Y/N) _"), "N");
  EXPECT_EQ(rig.screen.text_at(12, 31, 28), "PRINT ANOTHER REPORT (Y/N) N");
  EXPECT_EQ(rig.keys.left(), 0u);
}

TEST(Console, MessagesAndStartingPrograms) {
  Rig rig;
  framework::show_message(rig.con, "INVALID SELECTION");
  framework::show_message(rig.con, "SHORT");
  EXPECT_EQ(rig.screen.text_at(24, 1, 17), "SHORTID SELECTION");  // the tail stays
  EXPECT_FALSE(rig.screen.cursor_visible());

  rig.starter.missing = {"RPT05"};
  EXPECT_FALSE(framework::start_program(rig.con, "RPT05"));
  EXPECT_EQ(rig.screen.text_at(24, 1, 23), "PROGRAM RPT05 NOT FOUND");
  EXPECT_FALSE(framework::start_program(rig.con, "RPT17"));  // not a suite program
  EXPECT_FALSE(framework::start_program(rig.con, "../bin/sh"));
  EXPECT_EQ(rig.run([](framework::Console& con) { framework::start_program(con, "RPT19"); }),
            "RPT19");
  EXPECT_EQ(rig.screen.cursor_row(), 1);
  EXPECT_EQ(rig.screen.cursor_column(), 1);
  EXPECT_FALSE(rig.screen.row25_written());
}

TEST(Console, SuiteProgramNames) {
  for (const char* name : {"HRMENU", "MAINSEL", "SORTER", "RPT01", "RPT15", "RPT19", "RPT26"})
    EXPECT_TRUE(platform::is_suite_program(name)) << name;
  for (const char* name : {"RPT00", "RPT16", "RPT18", "RPT27", "rpt01", "RPT1", "SH", "", "RPT01X"})
    EXPECT_FALSE(platform::is_suite_program(name)) << name;
}

TEST(Forms, PaintFormClearsAndPaints) {
  Rig rig;
  rig.screen.write("OLD");
  framework::Form form{1, {{1, 1, "FORM-X"}, {7, 31, "SELECT MONTH  __"}}};
  framework::paint_form(rig.con, form);
  EXPECT_EQ(rig.screen.text_at(1, 1, 6), "FORM-X");
  EXPECT_EQ(rig.screen.text_at(7, 31, 16), "SELECT MONTH  __");
  EXPECT_FALSE(rig.screen.cursor_visible());
}

// The field loop of an entry screen: Backspace at the start of a field goes back
// one (from field 1, field 1 again), a handler leads on by setting field_no, and
// after_field can end the loop.
TEST(Forms, RunFieldsWalksTheFieldsOfTheForm) {
  struct Case {
    const char* keys;
    const char* walk;  // the fields taken, in order
    bool whole;        // the loop ran past the last field
  };
  const Case cases[] = {
      {"123", "ABC", true},
      {"{BS}1{BS}23{BS}45", "AABABCBC", true},
      {"9", "A", true},        // 9 in field 1 leads past field 3
      {"1{F1}", "AB", false},  // F1 ends the loop
  };
  const framework::Form form{3, {}};
  for (const Case& c : cases) {
    Rig rig;
    rig.type(c.keys);
    std::string walk;
    auto field = [&](char name) {
      return [&, name] {
        walk += name;
        float current = 0;
        float value = framework::enter_number(rig.con, 1, 1, 1, 0, 9, current);
        if (name == 'A' && value == 9 && rig.con.exit_code == framework::EXIT_ACCEPTED)
          rig.con.field_no = 3;
      };
    };
    const bool whole =
        framework::run_fields(rig.con, form, {field('A'), field('B'), field('C')},
                              [&] { return rig.con.exit_code != framework::EXIT_F1; });
    EXPECT_EQ(walk, c.walk) << c.keys;
    EXPECT_EQ(whole, c.whole) << c.keys;
    EXPECT_EQ(rig.keys.left(), 0u) << c.keys;
  }
  Rig rig;
  EXPECT_THROW(framework::run_fields(rig.con, form, {[] {}}), std::logic_error);
}

TEST(Console, PrinterTroubleStaysToldUntilAWriteSucceeds) {
  Rig rig;
  rig.printer.fail = true;
  framework::Printout(rig.con).text("X");
  framework::clear_screen(rig.con);
  EXPECT_EQ(rig.screen.text_at(24, 1, 40), std::string(framework::PRINTER_ERROR));
  rig.printer.fail = false;
  framework::Printout(rig.con).text("X");
  framework::clear_screen(rig.con);
  EXPECT_EQ(rig.screen.row(24), std::string(80, ' '));
}

TEST(Console, LeavingWithAMessageEjectsAPageBegun) {
  struct Case {
    const char* printed;
    void (*print)(framework::Printout&);
    const char* after;
  };
  const Case cases[] = {
      {"nothing", [](framework::Printout&) {}, ""},  // nothing printed: no form feed
      {"a line", [](framework::Printout& out) { out.text("LINE").end_line(); },
       "LINE\r\n\f\r\n"},  // a page begun is ejected
      {"a page", [](framework::Printout& out) { out.text("LINE").end_line().form_feed(); },
       "LINE\r\n\f\r\n"},  // already at the top of a page
      {"an open line", [](framework::Printout& out) { out.at(4, "LEVEL I"); },
       "   LEVEL I\f\r\n"},  // an open line is continued
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.type("x");
    framework::Printout out(rig.con);
    c.print(out);
    EXPECT_EQ(rig.run([](framework::Console& con) {
      framework::leave_with_message(con, "RECORD 2 OF DATA05.DAT IS MISSING - PRESS ANY KEY");
    }),
              "HRMENU");
    EXPECT_EQ(rig.printer.bytes(), c.after) << c.printed;
  }
}
