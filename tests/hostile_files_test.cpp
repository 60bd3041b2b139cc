// Files that are not what they should be: special files in a data file's place, a
// file cut while a program reads it, a damaged hand-off file, control bytes in the
// data, what the closing question tells about damage a run met, and what the
// paper tells of a report cut short.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cmath>
#include <csetjmp>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "framework/printout.h"
#include "harness.h"
#include "hooked_rig.h"
#include "members.h"
#include "outside/sort.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/person.h"
#include "records/sortreq.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

namespace fs = std::filesystem;
using records::RandomFile;

const std::string CHANGED_DATA02 = "FILE DATA02.DAT CHANGED WHILE BEING READ - PRESS ANY KEY";

std::string trimmed_row(const platform::ScriptedScreen& screen, int r) {
  return activity_fixture::trimmed(screen.row(r));
}

// A file of n bytes, every byte 'x'.
void write_filled(const char* name, std::size_t n) { kit::write_bytes(name, std::string(n, 'x')); }

TEST(RandomFile, SpecialFilesAreRefusedAtOnce) {
  kit::ScratchDir dir;
  ASSERT_EQ(mkfifo("PIPE.DAT", 0644), 0);  // no writer: a plain open would wait for ever
  fs::create_directory("DIR.DAT");
  // A node of the test's own like the system's zero device (as root), else the pipe.
  const bool node = mknod("ZERO.NODE", S_IFCHR | 0600, makedev(1, 5)) == 0;
  fs::create_symlink(node ? "ZERO.NODE" : "PIPE.DAT", "DEVICE.DAT");
  fs::create_symlink("PIPE.DAT", "LINKED.DAT");
  for (const std::string name : {"PIPE.DAT", "DIR.DAT", "DEVICE.DAT", "LINKED.DAT"}) {
    RandomFile f;
    EXPECT_FALSE(f.open(name, 10)) << name;
    HookedRig rig;
    auto open = [&](framework::Console& con) { records::open_data_file(con, f, name, 10); };
    EXPECT_EQ(rig.run(open, " "), "HRMENU");
    ASSERT_EQ(rig.keys.rows24.size(), 1u);
    EXPECT_EQ(activity_fixture::trimmed(rig.keys.rows24[0]),
              "FILE " + name + " IS MISSING OR UNREADABLE - PRESS ANY KEY");
  }
}

// The mapping and its plain twin give the same records, counts and ends; a cut
// file reads as zeros where it is mapped, as it was where it was read whole, and
// both tell that it changed.
TEST(RandomFile, MappedAndPlainReadingGiveTheSameRecords) {
  kit::ScratchDir dir;
  struct Case {
    const char* bytes;
    std::size_t count;
    std::vector<std::string> records;  // records 0 .. count + 1
  };
  const Case cases[] = {
      {"", 0, {"", ""}},
      {"0123456789", 1, {"", "0123456789", ""}},
      {"0123456789ABCDEFGHIJKL", 2, {"", "0123456789", "ABCDEFGHIJ", ""}},  // a part record
  };
  for (RandomFile::Reading reading : {RandomFile::Reading::MAPPED, RandomFile::Reading::PLAIN}) {
    const bool mapped = reading == RandomFile::Reading::MAPPED;
    for (const Case& c : cases) {
      kit::write_bytes("TWIN.DAT", c.bytes);
      RandomFile f;
      ASSERT_TRUE(f.open("TWIN.DAT", 10, reading)) << c.bytes;
      EXPECT_EQ(f.count(), c.count) << c.bytes;
      EXPECT_EQ(f.size_bytes(), std::string_view(c.bytes).size()) << c.bytes;
      for (std::size_t n = 0; n < c.records.size(); ++n)
        EXPECT_EQ(f.record(n), c.records[n]) << c.bytes << " record " << n << " mapped " << mapped;
      EXPECT_FALSE(f.changed()) << c.bytes;
    }
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    write_filled("TWIN.DAT", 2 * page);
    RandomFile f;
    ASSERT_TRUE(f.open("TWIN.DAT", 100, reading));
    fs::resize_file("TWIN.DAT", 0);
    EXPECT_EQ(f.record(1), std::string(100, mapped ? '\0' : 'x')) << mapped;
    EXPECT_EQ(f.faulted(), mapped);
    EXPECT_TRUE(f.changed()) << mapped;
  }
}

TEST(RandomFile, AFileCutWhileMappedReadsAsZerosAndTellsIt) {
  kit::ScratchDir dir;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  write_filled("CUT.DAT", 4 * page);
  RandomFile f;
  ASSERT_TRUE(f.open("CUT.DAT", 100));
  EXPECT_FALSE(f.changed());
  fs::resize_file("CUT.DAT", page + 10);  // mid-page: the rest of page 2 reads as zeros
  EXPECT_FALSE(f.faulted());
  EXPECT_TRUE(f.changed());  // shorter than when opened
  const std::size_t in_page3 = 2 * page / 100 + 2;
  std::string_view r = f.record(in_page3);  // the mapping still spans the old length
  ASSERT_EQ(r.size(), 100u);
  EXPECT_EQ(std::string(r), std::string(100, '\0'));  // no bus error
  EXPECT_TRUE(f.faulted());
  EXPECT_EQ(f.record(1), std::string(100, 'x'));  // the pages still there are the file's

  // The read routines answer past_end for a record read from a file that faulted.
  write_filled("DATA01.DAT", 4 * page);
  RandomFile data01;
  ASSERT_TRUE(data01.open("DATA01.DAT", records::PERSON_LENGTH));
  fs::resize_file("DATA01.DAT", 0);
  records::PersonRecord rec;
  EXPECT_TRUE(records::read_person(data01, 3, rec));
  Rig rig;
  rig.type(" ");
  EXPECT_EQ(
      rig.run([&](framework::Console& con) { records::read_needed_person(con, data01, 1, rec); }),
      "HRMENU");
  EXPECT_EQ(rig.keys.left(), 0u);
}

TEST(RandomFile, FilesBeyondTheGuardedOnesAreReadIntoMemory) {
  kit::ScratchDir dir;
  kit::write_bytes("MANY.DAT", "0123456789ABCDEFGHIJ");
  std::vector<RandomFile> files(100);  // more than a program ever has open
  for (RandomFile& f : files) ASSERT_TRUE(f.open("MANY.DAT", 10));
  fs::resize_file("MANY.DAT", 0);
  RandomFile last = std::move(files.back());  // a copy in memory moves with its bytes
  EXPECT_EQ(last.record(2), "ABCDEFGHIJ");
  EXPECT_FALSE(last.faulted());
  EXPECT_EQ(files.front().record(2), std::string(10, '\0'));  // mapped: the cut page is zeros
  EXPECT_TRUE(files.front().faulted());
}

TEST(RandomFile, LeaveIfChangedNamesTheFileThatChanged) {
  kit::ScratchDir dir;
  write_filled("DATA01.DAT", 5100);
  write_filled("DATA02.DAT", 5150);
  RandomFile data01, data02;
  ASSERT_TRUE(data01.open("DATA01.DAT", 510));
  ASSERT_TRUE(data02.open("DATA02.DAT", 515));
  Rig rig;
  rig.con.page_open = true;
  records::leave_if_changed(rig.con);  // nothing changed: it returns
  fs::resize_file("DATA02.DAT", 515);
  EXPECT_THROW(records::leave_if_changed(rig.con), platform::KeysExhausted);
  EXPECT_EQ(trimmed_row(rig.screen, 24), CHANGED_DATA02);
  rig.type(" ");
  EXPECT_EQ(rig.run(records::leave_if_changed), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(), "\f\r\n");  // the page begun is ejected
}

// A bus error that is not in a guarded mapping: the handler that was there before
// gets it.
sigjmp_buf bus_jump;
volatile sig_atomic_t bus_errors_seen = 0;
void count_and_jump(int, siginfo_t*, void*) {
  bus_errors_seen = bus_errors_seen + 1;
  siglongjmp(bus_jump, 1);
}

// A mapping of a cut file that no RandomFile guards; reading it is a bus error.
const volatile char* unguarded_cut_mapping() {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  write_filled("RAW.DAT", 2 * page);
  int fd = ::open("RAW.DAT", O_RDONLY);
  void* p = mmap(nullptr, 2 * page, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  fs::resize_file("RAW.DAT", 0);
  return static_cast<const volatile char*>(p) + page;
}

TEST(RandomFile, OtherBusErrorsGoToTheHandlerBefore) {
  kit::ScratchDir dir;
  struct sigaction mine {};
  mine.sa_sigaction = count_and_jump;
  mine.sa_flags = SA_SIGINFO;
  sigemptyset(&mine.sa_mask);
  ASSERT_EQ(sigaction(SIGBUS, &mine, nullptr), 0);
  write_filled("GUARDED.DAT", 100);
  RandomFile f;
  ASSERT_TRUE(f.open("GUARDED.DAT", 10));  // puts the guard in front of mine
  const volatile char* raw = unguarded_cut_mapping();
  if (sigsetjmp(bus_jump, 1) == 0) {
    char c = *raw;
    (void)c;
    ADD_FAILURE() << "reading a cut page was no bus error";
  }
  EXPECT_EQ(bus_errors_seen, 1);
  signal(SIGBUS, SIG_DFL);  // the next open puts the guard back, before the default
}

TEST(RandomFileDeathTest, AnyOtherBusErrorStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  kit::ScratchDir dir;
  EXPECT_DEATH(
      {
        write_filled("GUARDED.DAT", 100);
        RandomFile f;
        f.open("GUARDED.DAT", 10);
        char c = *unguarded_cut_mapping();
        (void)c;
      },
      "");
}

TEST(ReportDate, AnythingButThreeShortQuotedFieldsIsNoDate) {
  const char* damaged[] = {
      "\"003\",\"15\",\"85\"\r\n",        // a field of three characters
      "\"03\",\"15\"\r\n",                // two fields
      "\"03\",\"15\",\"85\",\"01\"\r\n",  // four
      "\"03\";\"15\";\"85\"\r\n",         // not commas
      "03,15,85\r\n",                     // no quotes
      "\"03\",\"15\",\"85\r\n",           // an open quote
      "\"03\",\"15\",\"85\" \r\n",        // something after the last field
      "\"03\",\"15\",\"85\"\r\n\"01\"",   // a second line
      "\"03\" ,\"15\",\"85\"\r\n",
  };
  for (const char* line : damaged) {
    records::ReportDate d = records::parse_report_date(line);
    EXPECT_EQ(d.month + d.day + d.year, "") << line;
  }
  EXPECT_EQ(records::parse_report_date("\"3\",\"\",\"85\"\n").dashed(), "3--85");

  kit::ScratchDir dir;
  // A field of 5 MB: the date is empty, and the file is gone as any hand-off file.
  kit::write_bytes("HDRREC.DAT", "\"" + std::string(5 << 20, '7') + "\",\"15\",\"85\"\r\n");
  EXPECT_EQ(records::read_report_date().dashed(), "--");
  EXPECT_FALSE(dir.exists("HDRREC.DAT"));
}

TEST(ReportDate, AHandOffFileThatIsNoFileIsNoDate) {
  kit::ScratchDir dir;
  ASSERT_EQ(mkfifo("HDRREC.DAT", 0644), 0);
  EXPECT_EQ(records::peek_report_date().dashed(), "--");  // at once, no wait for a writer
  EXPECT_EQ(records::read_report_date().dashed(), "--");
  EXPECT_FALSE(fs::exists(fs::symlink_status("HDRREC.DAT")));  // its name went, as a file's
  kit::write_bytes("DATA01.DAT", "\"03\",\"15\",\"85\"\r\n");
  fs::create_symlink("DATA01.DAT", "HDRREC.DAT");
  EXPECT_EQ(records::read_report_date().dashed(), "03-15-85");
  EXPECT_EQ(dir.read("DATA01.DAT"), "\"03\",\"15\",\"85\"\r\n");  // the link went, not the file
  fs::create_directory("HDRREC.DAT");
  EXPECT_EQ(records::read_report_date().dashed(), "--");
  EXPECT_TRUE(fs::is_directory("HDRREC.DAT"));
}

TEST(Printout, ControlBytesOfATextPrintAsBlanks) {
  struct Case {
    std::string text, printed;
  };
  const Case cases[] = {
      {"SMITH, JOHN", "SMITH, JOHN"},
      {"A\x1b[8mB", "A [8mB"},
      {"LINE\nFEED\rRETURN", "LINE FEED RETURN"},
      {"PAGE\fFEED", "PAGE FEED"},
      {std::string("NUL\0DEL\x7f", 8), "NUL DEL "},
      {"\x01\x1f", "  "},
      {"\xe9T\xc3\xa9", "\xe9T\xc3\xa9"},  // bytes above 127 are not control bytes
      // Longer texts: control bytes first, last, at 16 and at the last 16.
      {"\x1f" + std::string(14, 'A') + "\x7f\t" + std::string(20, 'B') + " \x80~\n",
       " " + std::string(14, 'A') + "  " + std::string(20, 'B') + " \x80~ "},
      {std::string(16, '\r'), std::string(16, ' ')},
      {std::string(17, '\x7f') + "Z", std::string(17, ' ') + "Z"},
  };
  for (const Case& c : cases) {
    Rig rig;
    framework::Printout out(rig.con);
    out.at(3, c.text).end_line();
    EXPECT_EQ(rig.printer.bytes(), "  " + c.printed + "\r\n") << c.text;
    EXPECT_EQ(out.column(), 1);
  }
  Rig rig;  // the printout's own line ends and form feeds stay
  framework::Printout(rig.con).text("X").form_feed().empty_lines(1);
  EXPECT_EQ(rig.printer.bytes(), "X\f\r\n\r\n");
}

TEST(Printout, AValueThatIsNoNumberPrintsAsStars) {
  for (float value : {HUGE_VALF, -HUGE_VALF, NAN}) {
    for (std::string_view mask : {"####", "####.#", "###,###.##", "#.##"}) {
      Rig rig;
      framework::Printout(rig.con).at(2, value, mask).end_line();
      EXPECT_EQ(rig.printer.bytes(), " " + std::string(mask.size(), '*') + "\r\n")
          << value << " " << mask;
    }
  }
}

TEST(Printout, ControlBytesInAMemberRecordAndTheHandOffFileNeverReachThePrinter) {
  kit::ScratchDir dir;
  kit::Department d;
  d.members = {
      test_members::member(7, "EVIL\x1b[2J\fNAME").address("1 MAIN\r\nST", "CITY\x07", 0, "")};
  kit::write_department(".", d);
  kit::write_bytes("HDRREC.DAT", "\"\x1b\x1b\",\"\f\",\"85\"\r\n");
  Rig rig;
  rig.type("N");
  EXPECT_EQ(rig.run(programs::rpt01), "HRMENU");
  const std::string& bytes = rig.printer.bytes();
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
  EXPECT_EQ(bytes.find('\x07'), std::string::npos);
  std::vector<std::string> lines = rig.printer.lines();
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[1].substr(59, 8), "  - -85 ");
  EXPECT_EQ(lines[5].substr(8),
            "EVIL [2J NAME" + std::string(9, ' ') + "1 MAIN  ST" + std::string(20, ' '));
  EXPECT_EQ(lines[6].substr(30, 6), "CITY  ");
  // The form feed lines are the printout's own: the one at the end only.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), 1);
}

// The damage a run met is told with the closing question; the printed bytes are
// those of the run without it.
TEST(DamageNote, TheClosingQuestionTellsWhatEndedOrShortenedTheRun) {
  kit::ScratchDir dir;
  kit::Department d;
  for (int id = 1; id <= 3; ++id) {
    d.members.push_back(test_members::member(id, "MEMBER " + std::to_string(id)));
  }
  kit::write_department(".", d);
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  kit::write_file("DATA01.IDX",
                  {kit::index_record(1, 1), kit::index_record(2, 9), kit::index_record(3, 3)});
  HookedRig rig;
  EXPECT_EQ(rig.run(programs::rpt01, "YN"), "HRMENU");
  const std::string note =
      "LIST ENDED: DATA01.IDX ENTRY 2 PAST END OF DATA01.DAT, SEE trainrec check";
  ASSERT_EQ(rig.keys.rows24.size(), 2u);
  EXPECT_EQ(activity_fixture::trimmed(rig.keys.rows24[0]), note);
  EXPECT_EQ(activity_fixture::trimmed(rig.keys.rows24[1]), note);  // "Y": the run met it again

  // A part entry at the end of the index is passed over, and told.
  kit::write_bytes("DATA01.IDX", kit::index_record(1, 1) + kit::index_record(3, 3) + "    2");
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  HookedRig part;
  EXPECT_EQ(part.run(programs::rpt01, "N"), "HRMENU");
  EXPECT_EQ(activity_fixture::trimmed(part.keys.rows24[0]),
            "DATA01.IDX ENDS IN A PART RECORD, NOT READ, SEE trainrec check");
}

// Report 8 has no closing question: its entry screen tells what the list met.
TEST(DamageNote, Report8TellsItOnItsEntryScreen) {
  kit::ScratchDir dir;
  kit::write_department(".", activity_fixture::department());
  activity_fixture::write_report_date();
  kit::write_file("DATA01.IDX", {kit::index_record(45, 2), kit::index_record(88, 9)});
  HookedRig rig;
  EXPECT_EQ(rig.run(programs::rpt08, "1\x01"), "HRMENU");
  ASSERT_EQ(rig.keys.rows24.size(), 2u);
  EXPECT_EQ(activity_fixture::trimmed(rig.keys.rows24[0]), "");
  EXPECT_EQ(activity_fixture::trimmed(rig.keys.rows24[1]),
            "LIST ENDED: DATA01.IDX ENTRY 2 PAST END OF DATA01.DAT, SEE trainrec check");
}

// A two-phase report tells what its extraction passed over before SORTER starts,
// as the closing question comes from the next program; what the printing phase
// meets is told with the closing question.
TEST(DamageNote, TwoPhaseReportsTellTheExtractionsDamageBeforeSorting) {
  auto department = [] {
    kit::Department d;
    for (int id = 1; id <= 3; ++id) {
      d.members.push_back(test_members::member(id, "MEMBER " + std::to_string(id)).shift("A"));
    }
    kit::write_department(".", d);
    kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  };
  {  // RPT05 walks the index: an entry past the end of DATA01.DAT
    kit::ScratchDir dir;
    department();
    kit::write_file("DATA01.IDX",
                    {kit::index_record(1, 1), kit::index_record(2, 9), kit::index_record(3, 3)});
    Rig rig;
    rig.type(" ");
    EXPECT_EQ(rig.run(programs::rpt05), "SORTER");
    EXPECT_EQ(rig.last_message(),
              "LIST ENDED: DATA01.IDX ENTRY 2 PAST END OF DATA01.DAT - PRESS ANY KEY");
    EXPECT_EQ(rig.keys.left(), 0u);
  }
  {  // RPT02 reads DATA01.DAT in record order: a part record at its end
    kit::ScratchDir dir;
    department();
    kit::write_bytes("DATA01.DAT", dir.read("DATA01.DAT") + "    4");
    Rig rig;
    rig.type(" ");
    EXPECT_EQ(rig.run(programs::rpt02), "SORTER");
    EXPECT_EQ(rig.last_message(),
              "DATA01.DAT ENDS IN A PART RECORD, NOT READ, SEE trainrec check - PRESS ANY KEY");
  }
  {  // A whole department: no message, SORTER at once
    kit::ScratchDir dir;
    department();
    Rig rig;
    EXPECT_EQ(rig.run(programs::rpt05), "SORTER");
    EXPECT_TRUE(rig.row24_at_keys.empty());
  }
}

// The printing phase over keys that no longer fit the department: DATA01.DAT
// lost its last member between the phases. The damage is in the work file, which
// trainrec check does not read: the note names it and points nowhere else. A
// rates file shorter than the master is the department's own damage.
TEST(DamageNote, AKeyFileThatNoLongerFitsIsToldAsTheWorkFiles) {
  struct Case {
    const char* what;
    void (*program)(framework::Console&);
    const char* shortened;
    const char* note;
  };
  const Case cases[] = {
      {"RPT02", programs::rpt02, "DATA01.DAT",
       "LIST ENDED: KEY 3 OF WORK FILE DATA01.RDX PAST END OF DATA01.DAT"},
      {"RPT04", programs::rpt04, "DATA01.DAT",
       "LIST ENDED: KEY 3 OF WORK FILE DATA01.RDX PAST END OF DATA01.DAT"},
      {"RPT04, the rates", programs::rpt04, "DATA05.DAT",
       "LIST ENDED: DATA01.RDX KEY 3 PAST END OF DATA05.DAT, SEE trainrec check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ScratchDir dir;
    kit::Department d;
    for (int id = 1; id <= 3; ++id) {
      kit::Member m;
      m.id = id;
      m.name = "MEMBER " + std::to_string(id);
      m.assignment = "A";
      m.seniority = "  " + std::to_string(id);
      d.members.push_back(m);
    }
    kit::write_department(".", d);
    kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
    Rig first;
    ASSERT_EQ(first.run(c.program), "SORTER");
    Rig sorter;
    ASSERT_NE(sorter.run(programs::sorter), "HRMENU");
    const std::size_t length = std::string_view(c.shortened) == "DATA01.DAT" ? 510 : 200;
    fs::resize_file(c.shortened, 2 * length);
    Rig printing;
    printing.type("N");
    EXPECT_EQ(printing.run(c.program), "HRMENU");
    EXPECT_EQ(printing.last_message(), c.note);
  }
}

TEST(DamageNote, AnActivityGroupCutShortIsToldByTheByLevelReports) {
  for (auto program : {programs::rpt21, programs::rpt25}) {
    activity_fixture::Scene scene;
    fs::resize_file("DATA02.DAT", (12 + 5) * 515);  // ID 45's group keeps 5 records
    HookedRig rig;
    const bool monthly = program == programs::rpt21;
    EXPECT_EQ(rig.run(program, monthly ? "03N\x01" : "N"), "HRMENU");
    ASSERT_GE(rig.keys.rows24.size(), monthly ? 2u : 1u);
    EXPECT_EQ(activity_fixture::trimmed(rig.keys.rows24[monthly ? 2 : 0]),
              "DATA02.DAT ENDS INSIDE THE RECORDS OF ID NO 45, SEE trainrec check");
    EXPECT_NE(rig.printer.bytes(), "");
  }
  activity_fixture::Scene whole;  // a whole file: the question stands alone
  HookedRig rig;
  EXPECT_EQ(rig.run(programs::rpt25, "N"), "HRMENU");
  EXPECT_EQ(activity_fixture::trimmed(rig.keys.rows24[0]), "");
}

// A data file cut while a report reads it: the report stops with the message and
// goes back to the menu, whatever it was doing.
TEST(ShrinkingFile, EveryKindOfReadEndsInTheMessage) {
  struct Case {
    const char* what;
    void (*program)(framework::Console&);
    const char* keys;
    const char* file;
    bool at_key;  // cut before the first key, else after the first page printed
  };
  const Case cases[] = {
      {"RPT23 between two members' pages", programs::rpt23, "Y ", "DATA02.DAT", false},
      {"RPT19 between two members' pages", programs::rpt19, "03Y ", "DATA02.DAT", false},
      {"RPT21 walking the groups", programs::rpt21, "03 ", "DATA02.DAT", true},
      {"RPT23 reading the members", programs::rpt23, "Y ", "DATA01.DAT", false},
      {"RPT23 looking an ID up", programs::rpt23, "N00045 ", "DATA01.IDX", true},
      {"RPT01 listing", programs::rpt01, " ", "DATA01.DAT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    activity_fixture::Scene scene;
    if (c.program == programs::rpt01) {
      // Two pages of members, so the listing is cut at the second.
      kit::Department d = activity_fixture::department();
      for (int id = 200; id < 240; ++id) d.members.push_back(activity_fixture::member(id, "MORE"));
      kit::write_department(".", d);
    }
    HookedRig rig;
    auto cut = [&] { fs::resize_file(c.file, 0); };
    if (c.at_key)
      rig.keys.before_key = [&](int n) {
        if (n == 1) cut();
      };
    else
      rig.printer.on_form_feed = [&](int n) {
        if (n == 1) cut();
      };
    EXPECT_EQ(rig.run(c.program, c.keys), "HRMENU");
    ASSERT_FALSE(rig.keys.rows24.empty());
    EXPECT_EQ(activity_fixture::trimmed(rig.keys.rows24.back()),
              "FILE " + std::string(c.file) + " CHANGED WHILE BEING READ - PRESS ANY KEY");
    EXPECT_EQ(rig.starter.started, std::vector<std::string>{"HRMENU"});
    const std::string& bytes = rig.printer.bytes();
    if (!bytes.empty()) {
      EXPECT_EQ(bytes.substr(bytes.size() - 3), "\f\r\n");
    }
  }
}

// A report that leaves in the middle of its printing says so on the page it has
// begun: the bytes of the run as far as it got, the line, the form feed. One
// report of each family that can end early; the summaries by hours and the
// activity pages by individual are shown so in their own tests (RPT14, RPT19).
// A report that leaves before its run has begun a page, or after the run, adds
// nothing to the paper.
TEST(EndedEarly, ThePageBegunSaysSo) {
  using activity_fixture::first_lines;
  const std::string FF = "\f\r\n";
  auto ended = [](std::string_view message) {
    return "REPORT ENDED EARLY: " + std::string(message) + "\r\n";
  };
  // The index of the department, 88 (the third entry, after deleted 77) naming
  // record 9, past the end of DATA01.DAT.
  auto index_past_end = [] {
    kit::write_file("DATA01.IDX", {kit::index_record(45, 2), kit::index_record(77, 3),
                                   kit::index_record(88, 9), kit::index_record(123, 1)});
  };
  auto cut_data01 = [] { fs::resize_file("DATA01.DAT", 0); };
  // 123's entry names ID 124 from now on, in place: the walk of the activity
  // groups meets an ID the index does not hold.
  auto index_loses_123 = [] {
    std::fstream idx("DATA01.IDX", std::ios::in | std::ios::out | std::ios::binary);
    idx.seekp(3 * 13);
    idx << kit::index_record(124, 1);
  };
  struct Case {
    const char* what;
    void (*program)(framework::Console&);
    const char* whole_keys;    // a whole run on the whole department
    const char* damaged_keys;  // the run that meets the damage
    std::function<void()> damage;
    int at_key;  // the damage is done before this key is read; 0: before the run
    std::function<std::string(const std::string& whole)> expected;
  };
  const std::string changed = "FILE DATA01.DAT CHANGED WHILE BEING READ";
  const Case cases[] = {
      {"personnel: RPT01's second copy, DATA01.DAT cut at the question", programs::rpt01, "N", "Y ",
       cut_data01, 1,
       [&](const std::string& whole) {
         // The first copy, then the top of the second page and the line.
         return whole + first_lines(whole, 5) + ended(changed) + FF;
       }},
      {"check lists: RPT07's second copy, DATA01.DAT cut at the question", programs::rpt07, "N",
       "Y ", cut_data01, 1,
       [&](const std::string& whole) {
         return whole + first_lines(whole, 8) + ended(changed) + FF;
       }},
      {"individual: RPT12 all members, an index entry past the end", programs::rpt12, "YN\x01",
       "Y ", index_past_end, 0,
       [&](const std::string& whole) {
         // The first sheet, whose last line holds no date.
         return whole.substr(0, whole.find('\f')) + ended("RECORD 9 OF DATA01.DAT IS MISSING") + FF;
       }},
      {"individual: RPT12, the missing record met at the entry screen after a run", programs::rpt12,
       "N45\rN\x01", "N45\rNN88\r ", index_past_end, 0,
       [](const std::string& whole) { return whole; }},
      {"activity: RPT21's second month meets an unknown ID before its page", programs::rpt21,
       "03N\x01", "03N04 ", index_loses_123, 4, [](const std::string& whole) { return whole; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string whole;
    {
      kit::ScratchDir dir;
      kit::write_department(".", activity_fixture::department());
      activity_fixture::write_report_date();
      HookedRig rig;
      ASSERT_EQ(rig.run(c.program, c.whole_keys), "HRMENU");
      whole = rig.printer.bytes();
    }
    kit::ScratchDir dir;
    kit::write_department(".", activity_fixture::department());
    activity_fixture::write_report_date();
    HookedRig rig;
    if (c.at_key == 0) c.damage();
    rig.keys.before_key = [&](int n) {
      if (n == c.at_key) c.damage();
    };
    EXPECT_EQ(rig.run(c.program, c.damaged_keys), "HRMENU");
    EXPECT_EQ(rig.keys.left(), 0u);
    EXPECT_EQ(rig.printer.bytes(), c.expected(whole));
  }
}

}  // namespace
