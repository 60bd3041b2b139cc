// The lists by shift, RPT02 (name and address), RPT05 (seniority) and RPT06 (hire
// back): the work file and request of the first run, the printed bytes of the
// second run over the records sorted as SORTER sorts them, pages and totals that
// start again with every shift, and the requests and files they must not trust.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "harness.h"
#include "members.h"
#include "outside/sort.h"
#include "records/files.h"
#include "records/sortreq.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace fs = std::filesystem;

namespace {

// Takes each shift list through its two runs and compares what it leaves on disk and on the
// printer. A test writes a department and the date file into a scratch directory, extract runs the
// report up to its hand-over, sort_work_file orders the records as SORTER would, and a second run
// of the same program prints and removes the files. The runs share nothing but those files, since
// each has a Rig of its own. The steps must come in that order, and because printing deletes
// HDRREC.DAT, the members are written again before another pair of runs.
const std::string HDRREC = "\"03\",\"15\",\"85\"\r\n";

using Program = void (*)(framework::Console&);

// What a report's first run must put into its request, and how its records are cut. The length
// serves both the expected request and the sort, so it must match the records the program writes:
// RPT02 has 5 bytes of shift, 20 of name, 6 of record number and 2 blanks, 33 in all.
struct List {
  const char* name;
  Program program;
  const char* work_file;
  std::size_t length;
  char kind;
};
const List RPT02 = {"RPT02", programs::rpt02, "DATA01.RDX", 33, '1'};
// RPT05 and RPT06 use the same work file, so the file name alone cannot tell whose records it
// holds; program name, kind and length differ.
const List RPT05 = {"RPT05", programs::rpt05, "WORKDETL.DAT", 40, '2'};
const List RPT06 = {"RPT06", programs::rpt06, "WORKDETL.DAT", 55, '1'};

// Expected requests go through the same encoder the programs' library offers, so these tests
// compare the values in a request. The byte layout itself is pinned by the RecordBytes test of the
// sorter.
std::string request(std::string_view program, char kind, std::string_view file, float length) {
  return records::sort_request_record({.program = std::string(program),
                                       .kind = kind,
                                       .file = std::string(file),
                                       .record_length = length});
}

// Binary mode keeps CR LF and the bytes of single-precision numbers as they are. A file that
// cannot be opened reads as an empty string, so a missing file shows up as a failed comparison.
std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The length 4 is given explicitly because the bytes may hold zeros: 217 begins with two, and a
// string built from the pointer alone would come out empty.
std::string single(float value) {
  unsigned char bytes[4];
  records::float_to_single(value, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), 4);
}

// Printed lines, each ended by CR LF; "\f" stands for a form feed line.
std::string printed(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// A firefighter of the shift, living at a street number and ZIP, and with a
// telephone number and an appointment year, of the ID.
test_members::Member member(int id, std::string name, std::string shift, std::string seniority,
                            std::string status = "") {
  return test_members::member(id, std::move(name), std::move(status))
      .shift(std::move(shift))
      .seniority(std::move(seniority))
      .address(std::to_string(id) + " ELM ST", "OAKTON", 60000 + id)
      .phone(217, 555, id)
      .rank("FF")
      .appointed("0101" + std::to_string(60 + id % 30));
}

// Seven members in record order, IDs out of order: shifts A, B and a blank one;
// seniority numbers right-aligned, left-aligned and with leading zeros; two
// members of the same name; a deleted member.
std::vector<kit::Member> department() {
  // The two of the same name stand as ID 20 in record 3 and ID 5 in record 6, so record order and
  // ID order disagree about them. RPT02 must show ID 20 first, while the first run of RPT05 must
  // write ID 5 first.
  std::vector<kit::Member> d = {
      member(30, "WALKER, ANN", "B", " 10"), member(10, "BAKER, TOM", "A", "12 "),
      member(20, "ADAMS, SUE", "A", "  7"),  member(40, "DORSEY, DAN", "A", "  1", "D"),
      member(50, "CLARK, JIM", "A", "003"),  member(5, "ADAMS, SUE", "A", " 20"),
      member(60, "EVANS, BOB", "", "  2"),
  };
  // Index n is record n + 1. The zeros set below print differently by report: RPT02 leaves a
  // missing area code, telephone or zip blank, RPT06 prints zeros.
  d[0].rank = "LT";
  d[0].appointed_date = "061572";
  d[1].area_code = 0;                                     // no area code
  d[2].area_code = d[2].exchange = d[2].line_number = 0;  // no telephone
  d[2].zip = 0;
  d[2].rank = "CAPT";
  d[4].rank = "ENG";
  return d;
}

// The position in the vector decides the record number, which RPT02 carries in its keys. The date
// file is written here too, because a finished list deletes it.
void write_members(const std::vector<kit::Member>& members) {
  kit::Department d;
  d.members = members;
  kit::write_department(".", d);
  kit::write_bytes("HDRREC.DAT", HDRREC);
}

// The first run: it must hand over to SORTER, leaving the work file and request.
void extract(const List& list) {
  // A fresh Rig makes this a program start with no memory of earlier runs. A failed ASSERT leaves
  // only this function, and the calling test goes on.
  Rig rig;
  ASSERT_EQ(rig.run(list.program), "SORTER") << list.name;
  ASSERT_EQ(read_file("SORTPARM.DAT"),
            request(list.name, list.kind, list.work_file, static_cast<float>(list.length)))
      << list.name;
}

// What SORTER does: the work file sorted in place, the request left.
void sort_work_file(const List& list) {
  // The request is left alone on purpose: the second run recognises by it that the sorted records
  // are its own and prints instead of extracting again.
  std::string bytes = read_file(list.work_file);
  kit::write_bytes(list.work_file, programs::sorted_records(bytes, list.length));
}

// Both runs, with keys typed at the closing question; the printed bytes.
std::string both_runs(const List& list, const std::string& keys = "N") {
  // Extraction and sorting must both be done before the second Rig starts, or the program would
  // hand over to SORTER once more and the keys would stay untyped.
  extract(list);
  sort_work_file(list);
  Rig rig;
  rig.type(keys);
  EXPECT_EQ(rig.run(list.program), "HRMENU") << list.name;
  // No key left over proves that the program asked as often as the test answered.
  EXPECT_EQ(rig.keys.left(), 0u) << list.name;
  // A finished list takes its request, date and work file with it, so the next start extracts
  // afresh.
  for (const char* gone : {"SORTPARM.DAT", "HDRREC.DAT", list.work_file})
    EXPECT_FALSE(fs::exists(gone)) << list.name << " " << gone;
  return rig.printer.bytes();
}

}  // namespace

// The key holds no address or telephone, only a record number, so the second run has to fetch
// those from the member file. That is why the record number must survive the sort as part of the
// key.
TEST(Rpt02, KeysInRecordOrderThenTheListByShiftAndName) {
  kit::ScratchDir dir;
  write_members(department());
  extract(RPT02);
  // Assignment, name and record number, in record order; the deleted member at
  // record 4 is left out.
  EXPECT_EQ(dir.read("DATA01.RDX"),
            "B    WALKER, ANN         000001  "
            "A    BAKER, TOM          000002  "
            "A    ADAMS, SUE          000003  "
            "A    CLARK, JIM          000005  "
            "A    ADAMS, SUE          000006  "
            "     EVANS, BOB          000007  ");
  // The whole 33 bytes are compared. For the two ADAMS, SUE of shift A the first 25 bytes are
  // equal and the record number decides, 000003 before 000006.
  sort_work_file(RPT02);
  Rig rig;
  rig.type("N");
  EXPECT_EQ(rig.run(programs::rpt02), "HRMENU");
  // The blank shift sorts first; the two of the same name in record order.
  const std::vector<std::string> top = {
      "",
      "                    NAME AND ADDRESS LIST                  03-15-85  PAGE    1",
  };
  const std::vector<std::string> columns = {
      "",
      "        NAME                  ADDRESS                         TELEPHONE",
      "",
  };
  // Builds one expected page with its number fixed at 1, since each shift starts its count again.
  // An entry ends in a blank line of its own, so two blank lines stand before the total.
  auto page = [&](const std::string& shift, const std::vector<std::string>& entries,
                  const std::string& total) {
    std::vector<std::string> lines = top;
    lines.push_back(" SHIFT - " + shift);
    lines.insert(lines.end(), columns.begin(), columns.end());
    lines.insert(lines.end(), entries.begin(), entries.end());
    lines.push_back("");
    lines.push_back(total);
    return printed(lines);
  };
  // A form feed line follows each shift's page, the last one included. The zip and telephone of ID
  // 20 come out as blanks that keep the line's width.
  EXPECT_EQ(rig.printer.bytes(),
            page("     ",
                 {"        EVANS, BOB            60 ELM ST                       217-555-0060",
                  "                              OAKTON             IL  60060", ""},
                 "           1 - TOTAL") +
                "\f\r\n" +
                page("A    ",
                     {"        ADAMS, SUE            20 ELM ST                     ",
                      "                              OAKTON             IL       ", "",
                      "        ADAMS, SUE            5 ELM ST                        217-555-0005",
                      "                              OAKTON             IL  60005", "",
                      "        BAKER, TOM            10 ELM ST                           555-0010",
                      "                              OAKTON             IL  60010", "",
                      "        CLARK, JIM            50 ELM ST                       217-555-0050",
                      "                              OAKTON             IL  60050", ""},
                     "           4 - TOTAL") +
                "\f\r\n" +
                page("B    ",
                     {"        WALKER, ANN           30 ELM ST                       217-555-0030",
                      "                              OAKTON             IL  60030", ""},
                     "           1 - TOTAL") +
                "\f\r\n");
  EXPECT_FALSE(dir.exists("DATA01.RDX"));
  EXPECT_FALSE(dir.exists("SORTPARM.DAT"));
  EXPECT_FALSE(dir.exists("HDRREC.DAT"));
}

TEST(Rpt02, AKeyBeyondTheEndOfTheMembersEndsTheList) {
  kit::ScratchDir dir;
  // Record 3 sorts between records 1 and 2, and is gone when the list prints.
  write_members({member(1, "ADAMS, SUE", "A", "  1"), member(2, "CLARK, JIM", "A", "  2"),
                 member(3, "BAKER, TOM", "A", "  3")});
  extract(RPT02);
  sort_work_file(RPT02);
  // A member record has 510 bytes, so two whole records stay and the third is cut off. The sorted
  // keys run ADAMS 1, BAKER 3, CLARK 2: the list stops at BAKER, and CLARK is not printed although
  // that record is still there.
  fs::resize_file("DATA01.DAT", 2 * 510);
  Rig rig;
  rig.type("N");
  EXPECT_EQ(rig.run(programs::rpt02), "HRMENU");
  std::vector<std::string> lines = rig.printer.lines();
  // The heading, ADAMS's three lines, the total line and the final form feed.
  ASSERT_EQ(lines.size(), 6u + 3 + 2 + 1);
  EXPECT_EQ(lines[6].substr(0, 18), "        ADAMS, SUE");
  EXPECT_EQ(lines[10], "           1 - TOTAL");
}

// Unlike the keys of RPT02, these records carry the name and date that get printed, and they are
// written by ID: 5, 10, 20, 30, 50, 60.
TEST(Rpt05, WorkRecordsInIdOrderThenTheListBySeniorityText) {
  kit::ScratchDir dir;
  write_members(department());
  extract(RPT05);
  // Assignment, seniority number, name, appointment date; ID order; the deleted
  // member left out.
  EXPECT_EQ(dir.read("WORKDETL.DAT"),
            "A     20ADAMS, SUE          010165      "
            "A    12 BAKER, TOM          010170      "
            "A      7ADAMS, SUE          010180      "
            "B     10WALKER, ANN         061572      "
            "A    003CLARK, JIM          010180      "
            "       2EVANS, BOB          010160      ");
  // Shift and seniority number lead the record, so sorting its bytes orders by shift and then by
  // seniority text. A blank sorts before "0" and "0" before "1", which puts "003" after " 20".
  sort_work_file(RPT05);
  Rig rig;
  rig.type("N");
  EXPECT_EQ(rig.run(programs::rpt05), "HRMENU");
  // Within a shift the seniority numbers go by their text: "  7", " 20", "003",
  // "12 ". No totals.
  auto page = [](const std::string& shift, const std::vector<std::string>& entries) {
    std::vector<std::string> lines = {
        "",
        "          SENIORITY LIST - SHIFT " + shift + "                   DATE 03-15-85  PAGE   1",
        "",
        "                         NAME                 DATE APP",
        "",
    };
    lines.insert(lines.end(), entries.begin(), entries.end());
    return printed(lines);
  };
  // The dates tell the two of the same name apart: 01-01-80 belongs to ID 20 with seniority "  7",
  // 01-01-65 to ID 5 with " 20". Sorting by name or ID would give another order.
  EXPECT_EQ(rig.printer.bytes(),
            page("     ", {"                         EVANS, BOB           01-01-60"}) + "\f\r\n" +
                page("A    ", {"                         ADAMS, SUE           01-01-80",
                               "                         ADAMS, SUE           01-01-65",
                               "                         CLARK, JIM           01-01-80",
                               "                         BAKER, TOM           01-01-70"}) +
                "\f\r\n" +
                page("B    ", {"                         WALKER, ANN          06-15-72"}) +
                "\f\r\n");
  EXPECT_FALSE(dir.exists("WORKDETL.DAT"));
}

// The telephone lies behind shift, seniority and name, so its binary bytes can affect the order
// only where the 28 bytes before it are equal.
TEST(Rpt06, WorkRecordsWithSinglePrecisionTelephoneThenTheHireBackList) {
  kit::ScratchDir dir;
  write_members(department());
  extract(RPT06);
  // The parts add up to the record length of 55: 28 bytes of shift, seniority and name, three
  // numbers of 4, 9 bytes of assignment and rank, and 6 blanks.
  auto work = [](std::string key, float area, float exchange, float line, std::string rest) {
    return key + single(area) + single(exchange) + single(line) + rest + "      ";
  };
  EXPECT_EQ(dir.read("WORKDETL.DAT"),
            work("A     20ADAMS, SUE          ", 217, 555, 5, "A    FF  ") +
                work("A    12 BAKER, TOM          ", 0, 555, 10, "A    FF  ") +
                work("A      7ADAMS, SUE          ", 0, 0, 0, "A    CAPT") +
                work("B     10WALKER, ANN         ", 217, 555, 30, "B    LT  ") +
                work("A    003CLARK, JIM          ", 217, 555, 50, "A    ENG ") +
                work("       2EVANS, BOB          ", 217, 555, 60, "     FF  "));
  // Worked by hand so that the encoder is not checked only against itself: 217 is 217/256 times 2
  // to the 8th. The last byte is 128 + 8, hex 88, and the byte before it is D9 with its top bit
  // used for the sign, hence 59.
  EXPECT_EQ(single(217), std::string("\x00\x00\x59\x88", 4));
  sort_work_file(RPT06);
  Rig rig;
  rig.type("N");
  EXPECT_EQ(rig.run(programs::rpt06), "HRMENU");
  auto page = [](const std::string& shift, const std::vector<std::string>& entries,
                 const std::string& total) {
    std::vector<std::string> lines = {
        "",
        "          HIRE BACK LIST - SHIFT " + shift + "                   DATE 03-15-85  PAGE   1",
        "",
        "NAME                  TELEPHONE      CURR ASSIGN   RANK  N/A     N/A     A/P",
        "",
    };
    lines.insert(lines.end(), entries.begin(), entries.end());
    lines.push_back("");
    lines.push_back(total);
    return printed(lines);
  };
  // Missing telephone parts are printed as zeros here, so ADAMS of ID 20 shows 000-000-0000.
  EXPECT_EQ(
      rig.printer.bytes(),
      page("     ",
           {"EVANS, BOB            217-555-0060                 FF    _ _     _ _     _ _"},
           "           1 - TOTAL") +
          "\f\r\n" +
          page("A    ",
               {"ADAMS, SUE            000-000-0000      A          CAPT  _ _     _ _     _ _",
                "ADAMS, SUE            217-555-0005      A          FF    _ _     _ _     _ _",
                "CLARK, JIM            217-555-0050      A          ENG   _ _     _ _     _ _",
                "BAKER, TOM            000-555-0010      A          FF    _ _     _ _     _ _"},
               "           4 - TOTAL") +
          "\f\r\n" +
          page("B    ",
               {"WALKER, ANN           217-555-0030      B          LT    _ _     _ _     _ _"},
               "           1 - TOTAL") +
          "\f\r\n");
  EXPECT_FALSE(dir.exists("WORKDETL.DAT"));
}

namespace {

// The pages as "shift page:entries", with "=n" for a total line.
std::string page_summary(const std::string& bytes) {
  // The count -1 means that no page is open, which is different from an open page with no entries:
  // the first adds nothing, the second adds ":0".
  std::string summary, shift;
  int entries = -1;
  std::vector<std::string> lines;
  // Text after the last CR LF is not looked at.
  for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(bytes.substr(at, end - at));
  auto close_page = [&] {
    if (entries >= 0) summary += ":" + std::to_string(entries);
    entries = -1;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (std::size_t p = line.rfind("PAGE "); p != std::string::npos) {
      close_page();
      // RPT05 and RPT06 name the shift in the line with the page number, RPT02 in the line below
      // it, so a heading must be followed by another line.
      const std::string& named = line.find("SHIFT") != std::string::npos ? line : lines[i + 1];
      // RPT02 writes "SHIFT - A" and the others "SHIFT A"; skipping the dash brings both to the
      // same place.
      std::size_t s = named.find("SHIFT ") + 6;
      if (named.compare(s, 2, "- ") == 0) s += 2;
      std::string page = line.substr(p + 5);
      summary +=
          " " + named.substr(s, named.find(' ', s) - s) + page.substr(page.find_first_not_of(' '));
      entries = 0;
    } else if (line.find("MEMBER ") != std::string::npos) {
      // An entry of RPT02 has two printed lines, but only the one with the name counts.
      ++entries;
    } else if (line.find("- TOTAL") != std::string::npos) {
      // The page is closed before the total is added, so its count comes first, as in "A2:1 =18".
      close_page();
      summary += " =" + std::to_string(std::stoi(line));
    }
  }
  close_page();
  // Drops the leading blank. The bytes must hold at least one heading or total, since substr
  // throws on an empty summary.
  return summary.substr(1);
}

}  // namespace

TEST(ShiftLists, PagesHoldTheirCountAndEveryShiftStartsAtPageOne) {
  struct Case {
    const List& list;
    int shift_a;
    const char* pages;
  };
  // The pages hold 17, 50 and 51 entries, and each list is tried with a page exactly full and with
  // one member more. A full page opens the next at once, so 17 members still give "A2:0".
  const Case cases[] = {
      {RPT02, 18, "A1:17 A2:1 =18 B1:2 =2"},
      // The 17th member fills the page: the next page holds only the heading and
      // the shift's total line.
      {RPT02, 17, "A1:17 A2:0 =17 B1:2 =2"},
      {RPT05, 51, "A1:50 A2:1 B1:2"},
      {RPT05, 50, "A1:50 A2:0 B1:2"},
      {RPT06, 52, "A1:51 A2:1 =52 B1:2 =2"},
      {RPT06, 51, "A1:51 A2:0 =51 B1:2 =2"},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    std::vector<kit::Member> members;
    // The two extra members form shift B, which must begin at page 1 again. Numbers from 101 up
    // have three digits, so their text order is their numeric order.
    for (int i = 1; i <= c.shift_a + 2; ++i) {
      std::string n = std::to_string(100 + i);
      members.push_back(member(i, "MEMBER " + n, i <= c.shift_a ? "A" : "B", n));
    }
    write_members(members);
    EXPECT_EQ(page_summary(both_runs(c.list)), c.pages) << c.list.name << " " << c.shift_a;
  }
}

TEST(ShiftLists, AnEmptyDepartment) {
  struct Case {
    const List& list;
    std::string printed;
  };
  const std::string total_of_none = "\r\n           0 - TOTAL\r\n";
  const Case cases[] = {
      {RPT02, total_of_none + "\f\r\n"},  // the total line without a heading
      {RPT05, "\f\r\n"},                  // nothing but the final form feed
      {RPT06, total_of_none + "\f\r\n"},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    // The one member is deleted, so the extraction writes an empty work file. The second run must
    // still take that file as sorted and finish, not extract again.
    write_members({member(1, "GONE, AL", "A", "  1", "D")});
    EXPECT_EQ(both_runs(c.list), c.printed) << c.list.name;
  }
}

TEST(ShiftLists, ASecondCopyStartsWithAFormFeedAndPageOne) {
  for (const List* list : {&RPT02, &RPT05, &RPT06}) {
    kit::ScratchDir dir;
    write_members(department());
    std::string once = both_runs(*list);
    // The first pair of runs deleted the date file, so the department is laid out anew.
    write_members(department());
    std::string twice = both_runs(*list, "xYN");  // anything but Y or N is asked again
    // Cuts the 3 bytes of the final form feed line, leaving the bare pages. Between the two copies
    // there must be one form feed, not two.
    std::string copy = once.substr(0, once.size() - 3);
    EXPECT_EQ(twice, copy + "\f\r\n" + copy + "\f\r\n") << list->name;
  }
}

TEST(ShiftLists, AnotherReportsRequestAndAStaleLongerFileGiveAFreshExtraction) {
  struct Case {
    const List& list;
    std::string foreign;  // SORTPARM.DAT left by another report
  };
  const Case cases[] = {
      // RPT14 sorts its own 33-byte records in DATA01.RDX with the same kind.
      {RPT02, request("RPT14", '1', "DATA01.RDX", 33)},
      {RPT05, request("RPT06", '1', "WORKDETL.DAT", 55)},
      {RPT05, request("RPT05", '1', "WORKDETL.DAT", 40)},  // our name, not our kind
      {RPT06, request("RPT05", '2', "WORKDETL.DAT", 40)},
      {RPT06, request("RPT10", '1', "WORKDETL.DAT", 40)},
  };
  for (const Case& c : cases) {
    std::string fresh;
    {
      // The expected file comes from a run with no request present. Its scratch directory is gone
      // before the next one is made.
      kit::ScratchDir dir;
      write_members(department());
      extract(c.list);
      fresh = dir.read(c.list.work_file);
    }
    kit::ScratchDir dir;
    write_members(department());
    kit::write_bytes("SORTPARM.DAT", c.foreign);
    // Twenty records are more than the six the extraction writes, so a file that was overwritten
    // without being cut would show a tail of Z.
    kit::write_bytes(c.list.work_file, std::string(20 * c.list.length, 'Z'));
    // This also checks that the foreign request has been replaced by the report's own.
    extract(c.list);
    EXPECT_EQ(dir.read(c.list.work_file), fresh) << c.list.name << " " << c.foreign.substr(0, 11);
    EXPECT_TRUE(dir.exists("HDRREC.DAT")) << "the first run leaves the date for the second";
  }
}
