// The demo department as it stands on its report date, 03/15/85: members of
// working age, appointed as adults before that date, no date of their record
// after it, expirations in the months around it, hours only in the months of the
// record year up to March and as many as a department sees in a year; and the
// hour summaries of that month print every figure.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "harness.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

constexpr long REPORT = 850315;  // YYMMDD
constexpr long YEARS = 10000;    // a year in YYMMDD

// A stored MMDDYY as YYMMDD, which orders dates of one century; 0 for blanks.
long yymmdd(std::string_view record, int from) {
  std::string_view d = record.substr(from - 1, 6);
  if (d == "      ") return 0;
  return std::stol(std::string(d.substr(4, 2)) + std::string(d.substr(0, 4)));
}

long number(std::string_view record, int from, int width) {
  std::string text(record.substr(from - 1, width));
  return text.find_first_not_of(' ') == std::string::npos ? 0 : std::stol(text);
}

struct Demo {
  kit::ScratchDir dir;
  std::string data01, data02, data03, data05;
  std::size_t members = 0;
  Demo() {
    EXPECT_EQ(command::trainrec("demo .").status, 0);
    data01 = command::read("DATA01.DAT");
    data02 = command::read("DATA02.DAT");
    data03 = command::read("DATA03.DAT");
    data05 = command::read("DATA05.DAT");
    members = data01.size() / 510;
  }
  std::string_view person(std::size_t i) const {
    return std::string_view(data01).substr(i * 510, 510);
  }
  bool listed(std::size_t i) const { return person(i)[495] != 'D'; }
  // Tenths of hours of member i in month slot s (July is 1), all levels and categories.
  long tenths(std::size_t i, int slot) const {
    long sum = 0;
    for (int offset : {0, 1, 4, 5, 8, 9}) {
      std::string_view r = std::string_view(data02).substr((i * 12 + offset) * 515, 515);
      for (int j = 0; j < 14; ++j) sum += number(r, 8 + 3 * (14 * (slot - 1) + j), 3);
    }
    return sum;
  }
};

// The blank-separated words of the first printed line that starts with start.
std::vector<std::string> words_of(const std::string& printed, const std::string& start) {
  std::size_t at = printed.find("\n" + start);
  if (at == std::string::npos) return {};
  std::string line = printed.substr(at + 1, printed.find('\r', at) - at - 1);
  std::vector<std::string> words;
  for (std::size_t from = 0; (from = line.find_first_not_of(' ', from)) != std::string::npos;) {
    std::size_t end = line.find(' ', from);
    words.push_back(line.substr(from, end - from));
    from = end;
  }
  return words;
}

std::string hours(long tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace

TEST(DemoDepartment, EveryDateFitsTheReportDate) {
  Demo demo;
  ASSERT_EQ(demo.members, 130u);
  for (std::size_t i = 0; i < demo.members; ++i) {
    std::string_view m = demo.person(i);
    SCOPED_TRACE(std::string(m.substr(5, 20)));
    const long born = yymmdd(m, 99), adult = born + 18 * YEARS;
    EXPECT_GE(born, REPORT - 60 * YEARS);
    EXPECT_LE(adult, REPORT);
    const long appointed = yymmdd(m, 194), service = yymmdd(m, 188);
    EXPECT_GE(service, adult);
    EXPECT_LE(service, appointed);
    EXPECT_LT(appointed, REPORT);
    // Dates of things done: the manual issued, the eight dates, the degree.
    std::vector<int> done = {222, 368};
    for (int k = 0; k < 8; ++k) done.push_back(293 + 6 * k);
    std::string_view reached = std::string_view(demo.data03).substr(i * 220, 220);
    for (int from : done)
      if (long d = yymmdd(m, from)) {
        EXPECT_TRUE(d >= adult && d <= REPORT) << from << ": " << d;
      }
    for (int k = 0; k < 35; ++k)
      if (long d = yymmdd(reached, 6 + 6 * k)) {
        EXPECT_TRUE(d >= adult && d <= REPORT) << k;
      }
    for (int from : {206, 215})
      if (long d = yymmdd(m, from)) {
        EXPECT_LE(std::abs(d - REPORT), YEARS) << from << ": " << d;
      }
  }
}

TEST(DemoDepartment, HoursAndRatesAreADepartmentsUpToTheReportMonth) {
  Demo demo;
  long department = 0;
  for (std::size_t i = 0; i < demo.members; ++i) {
    SCOPED_TRACE(std::string(demo.person(i).substr(5, 20)));
    long year = 0;
    for (int slot = 1; slot <= 12; ++slot) {
      long month = demo.tenths(i, slot);
      if (slot > 9) {
        EXPECT_EQ(month, 0) << "after March, slot " << slot;
      }
      year += month;
    }
    EXPECT_LE(year, 4000);  // 400 hours: far from the 999.9 the year's column holds
    department += year;
    std::string_view rates = std::string_view(demo.data05).substr(i * 200, 200);
    for (int s = 0; s < 12; ++s) {
      std::string rate(rates.substr(5 + 7 * s, 7));
      if (rate.find_first_not_of(' ') == std::string::npos) continue;
      EXPECT_GE(std::stod(rate), 5.0) << rate;
      EXPECT_LE(std::stod(rate), 20.0) << rate;
    }
  }
  const long mean = department / static_cast<long>(demo.members);
  EXPECT_GE(mean, 300);  // 30 to 200 hours a member
  EXPECT_LE(mean, 2000);
}

TEST(DemoDepartment, TheHourSummariesOfMarchPrintEveryFigure) {
  Demo demo;
  long year = 0, march = 0;
  std::size_t listed = 0;
  for (std::size_t i = 0; i < demo.members; ++i) {
    if (!demo.listed(i)) continue;
    ++listed;
    march += demo.tenths(i, 9);
    for (int slot = 1; slot <= 9; ++slot) year += demo.tenths(i, slot);
  }

  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  Rig rpt15;
  rpt15.type("03N");
  ASSERT_EQ(rpt15.run(programs::rpt15), "HRMENU");
  const std::string& summary = rpt15.printer.bytes();
  EXPECT_EQ(summary.find('*'), std::string::npos) << "a figure too large for its column";

  // The year to date of the summary by shift is July to March.
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  Rig first, sorter, rpt14;
  ASSERT_EQ(first.run(programs::rpt14), "SORTER");
  ASSERT_EQ(sorter.run(programs::sorter), "RPT14");
  rpt14.type("03N");
  ASSERT_EQ(rpt14.run(programs::rpt14), "HRMENU");
  const std::string& by_shift = rpt14.printer.bytes();
  EXPECT_EQ(by_shift.find('*'), std::string::npos) << "a figure too large for its column";
  EXPECT_EQ(words_of(by_shift, "             TOTAL ACTIVE  -"),
            (std::vector<std::string>{"TOTAL", "ACTIVE", "-", std::to_string(listed), hours(march),
                                      hours(year)}));
}
